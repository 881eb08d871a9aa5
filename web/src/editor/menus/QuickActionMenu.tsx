// The quick actions that a right-click opens in the editor: a row of actions above the pointer,
// the clipboard commands and a row below, with a help text for the item under the pointer.
import { useEffect, useRef, useState, type CSSProperties } from "react";
import type { ClipboardCommand } from "../../events/pageEvents";
import type { ActionMenuItem } from "./actionMenuItem";
import { requestClipboard } from "../clipboard";
import { quickHelpPosition, quickMenuPlacement, quickStagger, type HelpPosition } from "./menuPlacement";
import { QuickActionIcon } from "./QuickActionIcon";
import { useBackdropBlur } from "../../widgets/backdropBlur";
import "./QuickActionMenu.css";

/** Properties of `QuickActionMenu`. */
export interface QuickActionMenuProps {
  open: boolean;
  /** The pointer, in window pixels. */
  x: number;
  y: number;
  topItems: readonly ActionMenuItem[];
  bottomItems: readonly ActionMenuItem[];
  onClose(): void;
}

const clipboardButtons: readonly [ClipboardCommand, string][] = [
  ["copy", "Copiar"],
  ["cut", "Cortar"],
  ["paste", "Pegar"],
];

// Keys that close the menu when pressed outside it: they change the note.
function typesIntoNote(event: KeyboardEvent): boolean {
  if (event.ctrlKey || event.metaKey) return false;
  return event.key.length === 1 || event.key === "Enter" || event.key === "Backspace" || event.key === "Delete";
}

interface Help {
  item: ActionMenuItem;
  position: HelpPosition;
}

/** The quick action menu; nothing while closed. */
export function QuickActionMenu({ open, x, y, topItems, bottomItems, onClose }: QuickActionMenuProps) {
  const menu = useRef<HTMLDivElement>(null);
  const [help, setHelp] = useState<Help | null>(null);
  const closeRef = useRef(onClose);
  closeRef.current = onClose;
  useBackdropBlur(open);

  useEffect(() => {
    if (!open) {
      setHelp(null);
      return;
    }
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") return closeRef.current();
      const inside = event.target instanceof Node && menu.current?.contains(event.target);
      if (!inside && typesIntoNote(event)) closeRef.current();
    };
    const onResize = () => closeRef.current();
    window.addEventListener("keydown", onKey, true);
    window.addEventListener("resize", onResize);
    return () => {
      window.removeEventListener("keydown", onKey, true);
      window.removeEventListener("resize", onResize);
    };
  }, [open]);

  if (!open) return null;
  const width = window.innerWidth;
  const height = window.innerHeight;
  const { left, top, shift } = quickMenuPlacement(x, y, width, height);

  const showHelp = (item: ActionMenuItem, row: "top" | "bottom", element: HTMLElement) => {
    const box = element.getBoundingClientRect();
    setHelp({ item, position: quickHelpPosition(box, row, top, width, height) });
  };
  const hideHelp = () => setHelp(null);

  const button = (item: ActionMenuItem, index: number, row: "top" | "bottom") => (
    <button
      key={item.key}
      type="button"
      className={item.placeholder ? "quick-action is-placeholder" : "quick-action"}
      aria-label={item.label}
      style={{ "--quick-delay": `${index * quickStagger}ms` } as CSSProperties}
      onMouseDown={(event) => event.preventDefault()}
      onMouseEnter={(event) => showHelp(item, row, event.currentTarget)}
      onFocus={(event) => showHelp(item, row, event.currentTarget)}
      onMouseLeave={hideHelp}
      onBlur={hideHelp}
      onClick={() => {
        onClose();
        item.onClick();
      }}
    >
      <QuickActionIcon name={item.icon} />
    </button>
  );

  return (
    <div
      className="quick-overlay"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
      onContextMenu={(event) => {
        event.preventDefault();
        onClose();
      }}
    >
      <div ref={menu} className="quick-menu" style={{ left, top, "--quick-row-shift": `${shift}px` } as CSSProperties}>
        <div className="quick-row quick-row-top">{topItems.map((item, i) => button(item, i, "top"))}</div>
        <div className="quick-row quick-row-clipboard" role="group" aria-label="Portapapeles">
          {clipboardButtons.map(([command, label]) => (
            <button
              key={command}
              type="button"
              className="quick-clipboard"
              onMouseDown={(event) => event.preventDefault()}
              onClick={() => {
                requestClipboard(command);
                onClose();
              }}
            >
              {label}
            </button>
          ))}
        </div>
        <div className="quick-row quick-row-bottom">
          {bottomItems.map((item, i) => button(item, topItems.length + i, "bottom"))}
        </div>
        <button
          type="button"
          className="quick-close"
          aria-label="Cerrar menú"
          style={{ top: y - top }}
          onMouseDown={(event) => event.preventDefault()}
          onClick={onClose}
        >
          ×
        </button>
      </div>
      {help && (
        <div
          role="tooltip"
          className={help.position.above ? "quick-action-help is-above" : "quick-action-help"}
          style={{ left: help.position.left, top: help.position.y }}
        >
          <strong>{help.item.label}</strong>
          <span>{help.item.description}</span>
        </div>
      )}
    </div>
  );
}
