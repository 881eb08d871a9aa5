// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  AI_SETTINGS_KEY,
  DEFAULT_AI_SETTINGS,
  loadAiSettings,
  normalizeModelChoice,
  saveAiSettings,
  __test,
} from "./aiSettings";

afterEach(() => {
  vi.restoreAllMocks();
  __test.forgetUnsaved();
  localStorage.clear();
});

const stored = (value: unknown) =>
  localStorage.setItem(AI_SETTINGS_KEY, typeof value === "string" ? value : JSON.stringify(value));

describe("loadAiSettings", () => {
  it("gives the defaults when nothing is stored or the text is not JSON", () => {
    expect(loadAiSettings()).toEqual(DEFAULT_AI_SETTINGS);
    stored("{no es json");
    expect(loadAiSettings()).toEqual(DEFAULT_AI_SETTINGS);
    stored("null");
    expect(loadAiSettings()).toEqual(DEFAULT_AI_SETTINGS);
  });

  it("reads claude only when stored exactly so", () => {
    for (const provider of ["Claude", "CLAUDE", " claude", 3, null, "gemini"]) {
      stored({ provider });
      expect(loadAiSettings().provider).toBe("codex");
    }
    stored({ provider: "claude" });
    expect(loadAiSettings().provider).toBe("claude");
  });

  it("normalises each model choice on its own", () => {
    stored({ provider: "claude", models: { codex: { mode: "custom", name: "x".repeat(150) }, claude: "roto" } });
    expect(loadAiSettings()).toEqual({
      provider: "claude",
      models: { codex: { mode: "custom", name: "x".repeat(120) }, claude: { mode: "default", name: "" } },
    });
    stored({ provider: "codex" }); // no models at all
    expect(loadAiSettings().models).toEqual(DEFAULT_AI_SETTINGS.models);
  });

  it("takes only the exact custom mode and only a text as the name", () => {
    expect(normalizeModelChoice({ mode: "Custom", name: "gpt-5" })).toEqual({ mode: "default", name: "gpt-5" });
    expect(normalizeModelChoice({ mode: "custom", name: 5 })).toEqual({ mode: "custom", name: "" });
    expect(normalizeModelChoice(undefined)).toEqual({ mode: "default", name: "" });
    expect(normalizeModelChoice([])).toEqual({ mode: "default", name: "" });
  });

  it("reads back what it saved", () => {
    const settings = {
      provider: "claude" as const,
      models: { codex: { mode: "default" as const, name: "gpt-5" }, claude: { mode: "custom" as const, name: "opus" } },
    };
    saveAiSettings(settings);
    expect(JSON.parse(localStorage.getItem(AI_SETTINGS_KEY) ?? "")).toEqual(settings);
    expect(loadAiSettings()).toEqual(settings);
  });

  it("keeps a record storage refuses for this page, until a later one is stored", () => {
    const full = new DOMException("full", "QuotaExceededError");
    const setItem = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw full;
    });
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const claude = { ...DEFAULT_AI_SETTINGS, provider: "claude" as const };
    expect(saveAiSettings(claude)).toBe(false);
    expect(loadAiSettings()).toEqual(claude);
    expect(warn).toHaveBeenCalledWith("IA local: no se pudo guardar la elección en esta computadora:", full);

    setItem.mockRestore();
    expect(saveAiSettings(DEFAULT_AI_SETTINGS)).toBe(true);
    stored({ provider: "claude" }); // storage is the record again, as another window may write it
    expect(loadAiSettings().provider).toBe("claude");
  });
});
