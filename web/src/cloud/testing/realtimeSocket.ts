// Setup of the tests against the cloud stand-in: the cloud client's realtime connection needs a
// WebSocket, and jsdom's does not work with the client library; the stand-in's own serves.
import { StandinWebSocket } from "../../../../tests/cloud/client.mjs";

globalThis.WebSocket = StandinWebSocket;
