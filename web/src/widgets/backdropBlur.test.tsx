// @vitest-environment jsdom
import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, describe, expect, it } from "vitest";
import { installFakeShell, type FakeShell } from "../shell/fakeShell";
import { useBackdropBlur } from "./backdropBlur";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

function Blurred({ shown }: { shown: boolean }) {
  useBackdropBlur(shown);
  return null;
}

describe("useBackdropBlur", () => {
  let shell: FakeShell | undefined;
  afterEach(() => shell?.uninstall());

  it("holds compositing while the blur is shown and lets go when it hides or unmounts", () => {
    shell = installFakeShell();
    const asked = () =>
      shell!.calls.filter((call) => call.cmd === "plugin:window|set_compositing").map((call) => call.args);
    const root = createRoot(document.createElement("div"));
    act(() => root.render(<Blurred shown={false} />));
    expect(asked()).toEqual([]);
    act(() => root.render(<Blurred shown />));
    act(() => root.render(<Blurred shown />));
    expect(asked()).toEqual([{ value: true }]);
    act(() => root.render(<Blurred shown={false} />));
    act(() => root.render(<Blurred shown />));
    act(() => root.unmount());
    expect(asked()).toEqual([{ value: true }, { value: false }, { value: true }, { value: false }]);
  });
});
