// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { renderView, settle, type RenderedView } from "../testing/renderView";
import { lazyView } from "./lazyView";

function Greeting({ name }: { name: string }) {
  return <p className="greeting">Hola, {name}</p>;
}

describe("lazyView", () => {
  let view: RenderedView | undefined;
  afterEach(() => view?.unmount());

  it("draws nothing until its code is there, then the view with its props; loads once", async () => {
    let answer!: (component: typeof Greeting) => void;
    const load = vi.fn(() => new Promise<typeof Greeting>((resolve) => (answer = resolve)));
    const Lazy = lazyView(load);
    view = renderView(<Lazy name="Ana" />);
    expect(view.container.innerHTML).toBe("");
    await act(async () => answer(Greeting));
    await settle();
    expect(view.container.textContent).toBe("Hola, Ana");
    void Lazy.load();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("draws at its first draw without waiting once loaded ahead", async () => {
    const Lazy = lazyView(async () => Greeting);
    await Lazy.load();
    view = renderView(<Lazy name="Beto" />);
    expect(view.container.querySelector(".greeting")?.textContent).toBe("Hola, Beto");
  });
});
