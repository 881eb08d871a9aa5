// The "IA local" button and its popover: the provider of the notes chat, its model and the
// connection of the provider's tool to the person's account. Made to sit in the top bar.
import { useEffect, useRef } from "react";
import { lazyView } from "../widgets/lazyView";
import type { AiCommands } from "./aiCommands";
import { useAiConnector } from "./useAiConnector";
import "./AiConnector.css";

// The popover's code loads the first time it opens.
const AiConnectorPopover = lazyView(() => import("./AiConnectorPopover").then((code) => code.AiConnectorPopover));

/** Loads the popover's code ahead of its first opening. */
export function loadAiConnectorPopover(): Promise<void> {
  return AiConnectorPopover.load();
}

/** Properties of `AiConnector`. */
export interface AiConnectorProps {
  /** The providers' commands: the shell's, or a page's outside it; the frame chooses. */
  commands: AiCommands;
}

/** The connector, ready to mount in the top bar. */
export function AiConnector({ commands }: AiConnectorProps) {
  const connector = useAiConnector(commands);
  const { open, status } = connector;
  const root = useRef<HTMLDivElement>(null);
  const connected = status?.authenticated === true;

  // A press outside the connector, or Escape anywhere, closes it.
  const { close } = connector;
  useEffect(() => {
    if (!open) return;
    const pressed = (event: MouseEvent) => {
      if (!root.current?.contains(event.target as Node)) close();
    };
    const key = (event: globalThis.KeyboardEvent) => {
      if (event.key === "Escape") close();
    };
    document.addEventListener("mousedown", pressed);
    document.addEventListener("keydown", key);
    return () => {
      document.removeEventListener("mousedown", pressed);
      document.removeEventListener("keydown", key);
    };
  }, [open, close]);

  return (
    <div className="ai-connector" ref={root}>
      <button
        type="button"
        className={`ai-connector-trigger${open ? " active" : ""}${connected ? " connected" : ""}`}
        title="IA local"
        aria-label="Configurar IA local"
        aria-expanded={open}
        onClick={connector.toggle}
      >
        <svg viewBox="0 0 16 16" width="16" height="16" aria-hidden="true">
          <path d="M8 1.5l1.6 3.9 3.9 1.6-3.9 1.6L8 12.5 6.4 8.6 2.5 7l3.9-1.6z" fill="currentColor" />
        </svg>
        <span className="ai-connector-trigger-dot" aria-hidden="true" />
      </button>
      {open && <AiConnectorPopover connector={connector} />}
    </div>
  );
}
