// The notes chat's effects: the stored conversation, the readiness checks, one question at a
// time with its storage, and the cancel of a question when the view goes away.
import { useCallback, useEffect, useReducer, useRef } from "react";
import { emitPageEvent, onPageEvent, pageEvent } from "../events/pageEvents";
import { loadAiSettings, saveAiSettings, type AiProvider } from "./aiSettings";
import { cancelChatQuestion, requestChatReadiness, sendChatQuestion } from "./chatCommands";
import { loadChatHistory, saveChatMessage } from "./chatHistory";
import { chatFailureText, chatHistory, chatModel, makeRequestId, splitConnectMarker } from "./chatMessages";
import { chatItemOf } from "./chatRecords";
import { canAsk, chatReducer, initialChatState, readinessOf, type ChatState, type Readiness } from "./chatState";
import type { CloudAccess } from "./cloudAccess";
import type { CollectionIdentity, CollectionItem } from "./collectionItem";

interface TessaroChatModel {
  state: ChatState;
  typeQuestion(text: string): void;
  ask(): Promise<void>;
  switchProvider(provider: AiProvider): void;
  /** Opens the AI connector on the chat's provider. */
  connect(): void;
}

export function useTessaroChat(
  cloud: CloudAccess,
  identity: CollectionIdentity,
  items: readonly CollectionItem[],
): TessaroChatModel {
  const [state, dispatch] = useReducer(chatReducer, undefined, () => initialChatState(loadAiSettings().provider));
  const stateRef = useRef(state);
  stateRef.current = state;
  const itemsRef = useRef(items);
  itemsRef.current = items;

  const shown = useRef(true);
  // Copies for the callbacks, set together with the dispatches that change them.
  const readiness = useRef<Readiness>("revisando");
  const provider = useRef<AiProvider>(state.provider);
  const busy = useRef(false);
  const request = useRef<string | null>(null);
  const checks = useRef(0);
  // The stored messages go one after the other, so the cloud keeps them in the order they were
  // said: a question before its answer, an answer before the next question.
  const saves = useRef<Promise<void>>(Promise.resolve());

  const { userId, institutionId } = identity;
  const owner = useRef(identity);
  owner.current = identity;

  const checkReadiness = useCallback(async () => {
    const chosen = loadAiSettings().provider;
    provider.current = chosen;
    dispatch({ type: "checkStarted", provider: chosen });
    const number = ++checks.current;
    const answer = await requestChatReadiness(chosen);
    if (!shown.current || number !== checks.current) return;
    const next = readinessOf(answer).readiness;
    if (readiness.current === "falta" && next === "listo") emitPageEvent(pageEvent.aiClose);
    readiness.current = next;
    dispatch({ type: "readinessAnswered", answer });
  }, []);

  useEffect(() => {
    shown.current = true;
    return () => {
      shown.current = false;
      if (request.current !== null) cancelChatQuestion(request.current);
    };
  }, []);

  // A new view, or new ids: the stored conversation, then a readiness check.
  useEffect(() => {
    let current = true;
    loadChatHistory(cloud, { userId, institutionId }).then(
      (messages) => {
        if (current && shown.current) dispatch({ type: "historyLoaded", messages });
      },
      (error: unknown) => console.error("Tessaro: no se pudo leer el chat:", error),
    );
    void checkReadiness();
    return () => {
      current = false;
    };
  }, [cloud, userId, institutionId, checkReadiness]);

  useEffect(() => {
    const check = () => void checkReadiness();
    const stops = [pageEvent.focusReturn, pageEvent.aiChanged, pageEvent.aiStatus].map((name) =>
      onPageEvent(name, check),
    );
    return () => stops.forEach((stop) => stop());
  }, [checkReadiness]);

  const ask = useCallback(async () => {
    const current = stateRef.current;
    if (!canAsk(current) || busy.current || readiness.current !== "listo") return;
    const question = current.question.trim();
    const t = Date.now();
    const history = chatHistory(current.messages);
    busy.current = true;
    dispatch({ type: "questionSent", t, stamp: new Date(t).toISOString(), question });
    const id = makeRequestId(t);
    request.current = id;
    const who = owner.current;
    const storeMessage = (role: "user" | "assistant", content: string, failure: string) => {
      saves.current = saves.current.then(() =>
        saveChatMessage(cloud, who, role, content).catch((error: unknown) => console.error(failure, error)),
      );
    };
    storeMessage("user", question, "Tessaro: no se pudo guardar la pregunta:");
    const asked = provider.current;
    try {
      const answer = await sendChatQuestion({
        request: id,
        provider: asked,
        items: itemsRef.current.map(chatItemOf),
        history,
        question,
        model: chatModel(loadAiSettings(), asked),
      });
      if (!shown.current) return;
      dispatch({ type: "answered", t, stamp: new Date().toISOString(), text: answer });
      storeMessage("assistant", answer, "Tessaro: no se pudo guardar la respuesta:");
    } catch (reason) {
      if (!shown.current) return;
      const text = chatFailureText(reason);
      dispatch({ type: "questionFailed", t, stamp: new Date().toISOString(), text });
      // A sentence with the marker closes the box until a later check answers ready.
      if (splitConnectMarker(text).connect) readiness.current = "falta";
    } finally {
      request.current = null;
      busy.current = false;
      if (shown.current) dispatch({ type: "questionEnded" });
    }
  }, [cloud]);

  const switchProvider = useCallback((next: AiProvider) => {
    if (next === provider.current || busy.current) return;
    saveAiSettings({ ...loadAiSettings(), provider: next });
    provider.current = next;
    readiness.current = "revisando";
    dispatch({ type: "providerSwitched", provider: next });
    // The connector reloads its settings on it, and so does this view's readiness check.
    emitPageEvent(pageEvent.aiChanged);
  }, []);

  return {
    state,
    typeQuestion: (text) => dispatch({ type: "questionTyped", text }),
    ask,
    switchProvider,
    connect: () => emitPageEvent(pageEvent.openAi, provider.current),
  };
}
