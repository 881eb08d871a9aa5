import { describe, expect, it } from "vitest";
import {
  addFailureNotice,
  collectionLoadErrorText,
  editFailure,
  loadErrorAsksSignIn,
  loadFailedText,
  loadOfflineText,
  sessionClosedText,
} from "./collectionFailures";
import { CollectionError } from "./collectionItem";

describe("collectionLoadErrorText", () => {
  it.each<[string, unknown, boolean, string]>([
    ["code 42501", new CollectionError("permission denied", "42501"), false, sessionClosedText],
    ["code PGRST301", new CollectionError("JWSError", "PGRST301"), true, sessionClosedText],
    ["a message about the JWT", new CollectionError("JWT expired", "PGRST303"), false, sessionClosedText],
    ["a message about a token, in capitals", new Error("Invalid TOKEN"), true, sessionClosedText],
    ["any other error while offline", new CollectionError("TypeError: Load failed", ""), true, loadOfflineText],
    ["any other error online", new CollectionError("boom", "XX000"), false, loadFailedText],
    ["a bare text", "algo", false, loadFailedText],
  ])("%s", (_case, error, offline, text) => {
    expect(collectionLoadErrorText(error, offline)).toBe(text);
  });

  it("offers the sign-in only for the closed session", () => {
    expect(loadErrorAsksSignIn(sessionClosedText)).toBe(true);
    expect(loadErrorAsksSignIn(loadOfflineText)).toBe(false);
    expect(loadErrorAsksSignIn(loadFailedText)).toBe(false);
  });
});

describe("failure notices", () => {
  it("tells a text too long to add apart from any other failure", () => {
    expect(addFailureNotice(new CollectionError("too long", "22001"))).toBe(
      "Es demasiado largo. En Mis notas podés guardar hasta 20.000 letras por nota o enlace.",
    );
    expect(addFailureNotice(new CollectionError("x", "22023"))).toBe(
      "No se pudo guardar. Lo que escribiste sigue en la caja; volvé a intentarlo.",
    );
  });

  it.each<[string, string, string, boolean]>([
    ["P0002", "note", "Este item ya no existe: lo borraron en otro lugar.", true],
    ["P0002", "link", "Este item ya no existe: lo borraron en otro lugar.", true],
    ["22023", "link", "Esa dirección no es un enlace válido. Lo que escribiste sigue ahí.", false],
    ["22023", "note", "No se pudo guardar. Lo que escribiste sigue ahí; volvé a intentarlo.", false],
    ["22001", "link", "No se pudo guardar. Lo que escribiste sigue ahí; volvé a intentarlo.", false],
    ["", "note", "No se pudo guardar. Lo que escribiste sigue ahí; volvé a intentarlo.", false],
  ])("an edit failing with code %j on a %s", (code, kind, notice, itemGone) => {
    expect(editFailure(new CollectionError("x", code), kind)).toEqual({ notice, itemGone });
  });
});
