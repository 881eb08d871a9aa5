import { describe, expect, it } from "vitest";
import {
  bindingQuestionText,
  decideBinding,
  emptyMirrorBindings,
  folderDisplayName,
  folderKey,
  parseMirrorBindings,
  type BindingDecision,
  type BindingInput,
  type MirrorBindings,
} from "./mirrorBindings";

const ana = { teacherId: "t1", institutionId: "i1" };
const beto = { teacherId: "t2", institutionId: "i1" };
const anaKey = '["t1","i1"]';
const betoKey = '["t2","i1"]';

function bindingsWith(last: Record<string, [string, string]>, authorized: Record<string, string[]>): MirrorBindings {
  const bindings = emptyMirrorBindings();
  for (const [folder, [accountId, institutionId]] of Object.entries(last))
    bindings.last[folder] = { accountId, institutionId };
  Object.assign(bindings.authorized, authorized);
  return bindings;
}

function decide(input: Partial<BindingInput>): BindingDecision {
  return decideBinding({
    bindings: emptyMirrorBindings(),
    session: null,
    vaultPath: "/home/ana/Notas",
    online: true,
    answerFor: () => undefined,
    ...input,
  });
}

describe("decideBinding", () => {
  it("allows an account's first folder without a question and remembers both ways", () => {
    const decision = decide({ session: ana });
    expect(decision).toMatchObject({ allowed: true, online: true, ask: null, signedIn: true });
    expect(decision.updated?.authorized[anaKey]).toEqual(["/home/ana/Notas"]);
    expect(decision.updated?.last["/home/ana/Notas"]).toEqual({ accountId: "t1", institutionId: "i1" });
    expect(decision.bindingText).toBe('["t1","i1","/home/ana/Notas",true,true]');
  });

  // [case, input, allowed, question kind or null]
  const cases: [string, Partial<BindingInput>, boolean, string | null][] = [
    [
      "a folder the account already mirrors",
      { session: ana, bindings: bindingsWith({ "/home/ana/Notas": ["t1", "i1"] }, { [anaKey]: ["/home/ana/Notas"] }) },
      true,
      null,
    ],
    [
      "another spelling of that folder",
      {
        session: ana,
        vaultPath: "/home/ana/Notas/",
        bindings: bindingsWith({ "/home/ana/Notas": ["t1", "i1"] }, { [anaKey]: ["/home/ana/Notas"] }),
      },
      true,
      null,
    ],
    [
      "a second folder of the account",
      { session: ana, bindings: bindingsWith({ "/home/ana/Otra": ["t1", "i1"] }, { [anaKey]: ["/home/ana/Otra"] }) },
      false,
      "anotherFolder",
    ],
    [
      "a second folder, answered yes",
      { session: ana, bindings: bindingsWith({}, { [anaKey]: ["/home/ana/Otra"] }), answerFor: () => true },
      true,
      null,
    ],
    [
      "a second folder, answered no",
      { session: ana, bindings: bindingsWith({}, { [anaKey]: ["/home/ana/Otra"] }), answerFor: () => false },
      false,
      null,
    ],
    [
      "a second folder without network",
      { session: ana, online: false, bindings: bindingsWith({}, { [anaKey]: ["/home/ana/Otra"] }) },
      false,
      null,
    ],
    // Another account signing in with a folder someone else mirrored
    [
      "a folder another account mirrored last",
      { session: beto, bindings: bindingsWith({ "/home/ana/Notas": ["t1", "i1"] }, { [anaKey]: ["/home/ana/Notas"] }) },
      false,
      "anotherAccount",
    ],
    [
      "the same, though this account mirrored it before",
      {
        session: beto,
        bindings: bindingsWith(
          { "/home/ana/Notas": ["t1", "i1"] },
          { [anaKey]: ["/home/ana/Notas"], [betoKey]: ["/home/ana/Notas"] },
        ),
      },
      false,
      "anotherAccount",
    ],
    [
      "the same, answered yes",
      { session: beto, bindings: bindingsWith({ "/home/ana/Notas": ["t1", "i1"] }, {}), answerFor: () => true },
      true,
      null,
    ],
    [
      "the same without network",
      { session: beto, online: false, bindings: bindingsWith({ "/home/ana/Notas": ["t1", "i1"] }, {}) },
      false,
      null,
    ],
  ];
  it.each(cases)("%s", (_case, input, allowed, question) => {
    const decision = decide(input);
    expect(decision.allowed).toBe(allowed);
    expect(decision.ask?.kind ?? null).toBe(question);
    expect(decision.online).toBe(allowed && input.online !== false);
    if (!allowed) expect(decision.updated).toBeNull();
  });

  it("binds a signed-out folder to the account that mirrored it last, offline", () => {
    const decision = decide({
      bindings: bindingsWith({ "/home/ana/Notas": ["t1", "i1"] }, { [anaKey]: ["/home/ana/Notas"] }),
    });
    expect(decision).toMatchObject({
      account: { accountId: "t1", institutionId: "i1" },
      signedIn: false,
      allowed: true,
      online: false,
      ask: null,
      updated: null,
    });
  });

  it("binds nothing without a folder or an account", () => {
    expect(decide({ vaultPath: null, session: ana }).bindingText).toBe("");
    expect(decide({}).bindingText).toBe("");
    expect(decide({ session: { teacherId: "t1", institutionId: null } }).bindingText).toBe("");
  });

  it("records the new account of a folder once it was allowed", () => {
    const decision = decide({
      session: beto,
      bindings: bindingsWith({ "/home/ana/Notas": ["t1", "i1"] }, { [anaKey]: ["/home/ana/Notas"] }),
      answerFor: () => true,
    });
    expect(decision.updated?.last["/home/ana/Notas"]).toEqual({ accountId: "t2", institutionId: "i1" });
    expect(decision.updated?.authorized).toEqual({ [anaKey]: ["/home/ana/Notas"], [betoKey]: ["/home/ana/Notas"] });
  });
});

describe("stored bindings", () => {
  it("keeps only well-formed entries and reads anything else as empty", () => {
    const parsed = parseMirrorBindings(
      JSON.stringify({
        version: 1,
        last: { "/a": { accountId: "t1", institutionId: "i1" }, "/b": { accountId: "", institutionId: "i1" }, "/c": 5 },
        authorized: { [anaKey]: ["/a", "", 7], [betoKey]: "no" },
      }),
    );
    expect({ ...parsed.last }).toEqual({ "/a": { accountId: "t1", institutionId: "i1" } });
    expect({ ...parsed.authorized }).toEqual({ [anaKey]: ["/a"] });
    for (const text of [null, "", "{", '{"version":2,"last":{},"authorized":{}}', '{"version":1,"last":{}}']) {
      expect(parseMirrorBindings(text)).toEqual(emptyMirrorBindings());
    }
  });
});

describe("names and texts", () => {
  it("keys and names folders", () => {
    expect(folderKey("C:\\Users\\Ana\\Notas\\")).toBe("C:/Users/Ana/Notas");
    expect(folderDisplayName("/home/ana/Notas")).toBe("Notas");
    expect(folderDisplayName("/")).toBe("/");
  });

  it("asks in the system's voice", () => {
    expect(
      bindingQuestionText({ kind: "anotherFolder", allowedFolder: "/home/ana/Notas", folder: "/home/ana/Clases" }),
    ).toBe(
      "Esta cuenta ya copia la carpeta «Notas» a Corvela. ¿Querés compartir esas notas también con «Clases»? Si hay notas distintas con el mismo nombre, se conservarán ambas.",
    );
    expect(
      bindingQuestionText(
        { kind: "anotherAccount", folder: "/home/ana/Notas", previous: { accountId: "t1", institutionId: "i1" } },
        "beto@escuela.edu",
      ),
    ).toBe(
      "La carpeta «Notas» se copiaba a Corvela con otra cuenta. ¿Querés copiar sus notas también a la cuenta de beto@escuela.edu? Si elegís que no, no se copia nada.",
    );
  });
});
