// The tree's context menu: opened at the pointer, kept inside the window, closed by anything
// that takes the user elsewhere.
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { placeMenu, type TreeMenuAction, type TreeMenuItem } from "./treeMenuItems";

/** Properties of `TreeMenu`. */
interface TreeMenuProps {
  x: number;
  y: number;
  items: readonly TreeMenuItem[];
  /** Called after the menu closed. */
  onChoose(action: TreeMenuAction): void;
  onClose(): void;
}

/** The menu, drawn on the document body so that no panel of the page clips or shifts it. */
export function TreeMenu({ x, y, items, onChoose, onClose }: TreeMenuProps) {
  const menu = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState({ left: x, top: y });
  // Where the focus was when the menu opened (the tree, after a press on it): Escape takes the
  // user back there, so the keys of the tree work again at once.
  const [opener] = useState(() => document.activeElement);

  useLayoutEffect(() => {
    const box = menu.current!.getBoundingClientRect();
    setPlace(placeMenu({ x, y }, box, { width: window.innerWidth, height: window.innerHeight }));
    menu.current!.querySelector<HTMLElement>("[role=menuitem]")?.focus();
  }, [x, y]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent): void => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      onClose();
      if (opener instanceof HTMLElement && opener.isConnected) opener.focus();
    };
    const onPress = (event: MouseEvent): void => {
      if (!(event.target instanceof Node) || !menu.current?.contains(event.target)) onClose();
    };
    window.addEventListener("keydown", onKey, true);
    window.addEventListener("mousedown", onPress, true);
    window.addEventListener("blur", onClose);
    window.addEventListener("resize", onClose);
    return () => {
      window.removeEventListener("keydown", onKey, true);
      window.removeEventListener("mousedown", onPress, true);
      window.removeEventListener("blur", onClose);
      window.removeEventListener("resize", onClose);
    };
  }, [onClose, opener]);

  const choose = (action: TreeMenuAction): void => {
    onClose();
    onChoose(action);
  };

  return createPortal(
    <div
      ref={menu}
      className="tree-menu"
      role="menu"
      style={{ left: place.left, top: place.top }}
      onContextMenu={(event) => {
        event.preventDefault();
        onClose();
      }}
    >
      {items.map((item) => (
        <button
          key={item.action}
          type="button"
          role="menuitem"
          className={item.danger ? "tree-menu-item danger" : "tree-menu-item"}
          onClick={() => choose(item.action)}
        >
          {item.label}
        </button>
      ))}
    </div>,
    document.body,
  );
}
