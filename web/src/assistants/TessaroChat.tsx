// The chat about the person's notes and links, under the collection panel's list: the provider
// buttons, the note that asks to connect, the conversation and the question box.
import { useEffect, useRef, type KeyboardEvent } from "react";
import { onPageEvent, pageEvent } from "../events/pageEvents";
import { providerName, type AiProvider } from "./aiSettings";
import {
  asksToConnect,
  chatFocusDelayMs,
  chatProviders,
  chatTexts,
  isError,
  isThinking,
  questionLimit,
  type ChatMessage,
} from "./chatMessages";
import { brToNewline } from "./chatRecords";
import type { CloudAccess } from "./cloudAccess";
import { canAsk, type ChatState } from "./chatState";
import { formatStamp } from "./collectionFormat";
import type { CollectionIdentity, CollectionItem } from "./collectionItem";
import { useTessaroChat } from "./useTessaroChat";
import "./TessaroChat.css";

interface TessaroChatProps {
  /** The page's cloud client, for the stored conversation. */
  cloud: CloudAccess;
  /** The collection's owner; the panel makes one view per owner. */
  identity: CollectionIdentity;
  /** Every item of the collection, newest first, whatever the panel's search shows. */
  items: readonly CollectionItem[];
}

/** The chat view with its effects. */
export function TessaroChat({ cloud, identity, items }: TessaroChatProps) {
  const chat = useTessaroChat(cloud, identity, items);
  return (
    <TessaroChatView
      state={chat.state}
      onType={chat.typeQuestion}
      onAsk={() => void chat.ask()}
      onProvider={chat.switchProvider}
      onConnect={chat.connect}
    />
  );
}

interface TessaroChatViewProps {
  state: ChatState;
  onType(text: string): void;
  onAsk(): void;
  onProvider(provider: AiProvider): void;
  onConnect(): void;
}

function ChatIcon() {
  return (
    <svg className="tessaro-chat-icon" viewBox="0 0 16 16" width="16" height="16" aria-hidden="true">
      <path
        d="M3 2.5h10a1.5 1.5 0 0 1 1.5 1.5v6A1.5 1.5 0 0 1 13 11.5H7l-3.5 2.5v-2.5H3A1.5 1.5 0 0 1 1.5 10V4A1.5 1.5 0 0 1 3 2.5z"
        fill="none"
        stroke="currentColor"
        strokeWidth="1.3"
        strokeLinejoin="round"
      />
    </svg>
  );
}

function Bubble({ message, name, onConnect }: { message: ChatMessage; name: string; onConnect(): void }) {
  const side = message.role === "user" ? "mine" : "theirs";
  if (isThinking(message)) {
    return (
      <div className={`tessaro-chat-bubble ${side} thinking`} role="status">
        {chatTexts.thinking(name)}
      </div>
    );
  }
  return (
    <div className={`tessaro-chat-bubble ${side}${isError(message) ? " error" : ""}`}>
      <div className="tessaro-chat-text">{brToNewline(message.content)}</div>
      {asksToConnect(message) && (
        <button type="button" className="tessaro-chat-connect" onClick={onConnect}>
          {chatTexts.connect(name)}
        </button>
      )}
      <div className="tessaro-chat-stamp">{formatStamp(message.created_at)}</div>
    </div>
  );
}

/** What the chat shows for a state; the callbacks carry the person's actions out. */
export function TessaroChatView({ state, onType, onAsk, onProvider, onConnect }: TessaroChatViewProps) {
  const name = providerName(state.provider);
  const ready = state.readiness === "listo";
  const box = useRef<HTMLTextAreaElement>(null);
  const end = useRef<HTMLDivElement>(null);

  useEffect(() => {
    end.current?.scrollIntoView?.({ block: "end" });
  }, [state.messages]);

  // The connector hands the focus back once the provider is ready.
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const focus = () => {
      clearTimeout(timer);
      timer = setTimeout(() => box.current?.focus(), chatFocusDelayMs);
    };
    const stop = onPageEvent(pageEvent.chatFocus, focus);
    return () => {
      clearTimeout(timer);
      stop();
    };
  }, []);

  const key = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== "Enter" || event.shiftKey || event.nativeEvent.isComposing) return;
    event.preventDefault();
    onAsk();
  };

  return (
    <section className="tessaro-chat" aria-label={chatTexts.region}>
      <div className="tessaro-chat-head">
        <ChatIcon />
        <span className="tessaro-chat-title">{chatTexts.title}</span>
        <span className="tessaro-chat-with">{chatTexts.withYour}</span>
        <div className="tessaro-chat-providers" role="radiogroup" aria-label={chatTexts.providerGroup}>
          {chatProviders.map((choice) => (
            <button
              key={choice.id}
              type="button"
              role="radio"
              aria-checked={choice.id === state.provider}
              className={`tessaro-chat-provider${choice.id === state.provider ? " selected" : ""}`}
              disabled={state.busy}
              onClick={() => onProvider(choice.id)}
            >
              {choice.name}
            </button>
          ))}
        </div>
      </div>

      {state.readiness === "falta" && (
        <div className="tessaro-chat-note">
          <span>{state.readinessNote ?? chatTexts.connectNote(name)}</span>
          <button type="button" className="tessaro-chat-connect" onClick={onConnect}>
            {chatTexts.connect(name)}
          </button>
        </div>
      )}

      <div className="tessaro-chat-messages" role="log" aria-live="polite">
        {state.messages.length === 0 ? (
          <p className="tessaro-chat-empty">{chatTexts.empty}</p>
        ) : (
          state.messages.map((message) => (
            <Bubble key={message.id} message={message} name={name} onConnect={onConnect} />
          ))
        )}
        <div ref={end} />
      </div>

      <div className="tessaro-chat-ask">
        <textarea
          ref={box}
          rows={2}
          aria-label={chatTexts.questionLabel}
          placeholder={ready ? chatTexts.readyPlaceholder : chatTexts.connectPlaceholder(name)}
          maxLength={questionLimit}
          value={state.question}
          disabled={state.busy || !ready}
          onChange={(event) => onType(event.target.value)}
          onKeyDown={key}
        />
        <button type="button" className="tessaro-chat-send" disabled={!canAsk(state)} onClick={onAsk}>
          {chatTexts.ask}
        </button>
      </div>
    </section>
  );
}
