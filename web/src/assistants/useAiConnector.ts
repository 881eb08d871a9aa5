// The connector's state and actions: the settings, the last status of the selected provider, the
// sign-in being polled, and the window events shared with the notes chat. Everything lives in the
// component that uses it; only the settings are stored.
import { useCallback, useEffect, useRef, useState } from "react";
import { emitPageEvent, onPageEvent, pageEvent, type PageEvent } from "../events/pageEvents";
import {
  connectionErrorText,
  IDLE_LOGIN_STATE,
  type AiCommands,
  type LoginState,
  type ProviderStatus,
} from "./aiCommands";
import {
  loadAiSettings,
  MODEL_NAME_LIMIT,
  saveAiSettings,
  type AiProvider,
  type AiSettings,
  type ModelMode,
} from "./aiSettings";

const LOGIN_POLL_MS = 900;

export interface AiConnector {
  open: boolean;
  settings: AiSettings;
  status: ProviderStatus | null;
  login: LoginState;
  checking: boolean;
  code: string;
  error: string;
  openedByChat: boolean;
  toggle(): void;
  close(): void;
  checkProvider(provider: AiProvider): Promise<void>;
  chooseProvider(provider: AiProvider): void;
  chooseModelMode(mode: ModelMode): void;
  typeModelName(text: string): void;
  typeCode(text: string): void;
  startConnection(): Promise<void>;
  submitCode(): Promise<void>;
  reopenLoginPage(): void;
}

/** The provider an open request names; null for any other detail, which the window lets anyone send. */
function providerOfOpenEvent(event: PageEvent<typeof pageEvent.openAi>): AiProvider | null {
  const detail: unknown = event.detail;
  return detail === "codex" || detail === "claude" ? detail : null;
}

/** The connector's state over `commands`, which the frame chooses for inside or outside the desktop shell. */
export function useAiConnector(commands: AiCommands): AiConnector {
  const [open, setOpen] = useState(false);
  const [settings, setSettings] = useState<AiSettings>(loadAiSettings);
  const [status, setStatus] = useState<ProviderStatus | null>(null);
  const [login, setLogin] = useState<LoginState>(IDLE_LOGIN_STATE);
  const [polling, setPolling] = useState(false);
  const [checking, setChecking] = useState(false);
  const [code, setCode] = useState("");
  const [error, setError] = useState("");
  const [openedByChat, setOpenedByChat] = useState(false);

  // Overlapping checks (opening, a provider change, "Revisar", the end of a sign-in): only the
  // latest may set the status and the checking mark.
  const latestCheck = useRef(0);
  const openedByChatRef = useRef(false);
  openedByChatRef.current = openedByChat;
  const provider = settings.provider;
  const providerRef = useRef(provider);
  providerRef.current = provider;

  const checkProvider = useCallback(
    async (which: AiProvider) => {
      const number = ++latestCheck.current;
      setChecking(true);
      setError("");
      try {
        const answer = await commands.fetchProviderStatus(which);
        if (number === latestCheck.current) setStatus(answer);
        emitPageEvent(pageEvent.aiStatus);
      } catch (failure) {
        if (number === latestCheck.current) {
          setStatus(null);
          setError(connectionErrorText(failure));
        }
      } finally {
        if (number === latestCheck.current) setChecking(false);
      }
    },
    [commands],
  );

  const updateSettings = useCallback((next: AiSettings) => {
    setSettings(next);
    saveAiSettings(next);
    emitPageEvent(pageEvent.aiChanged);
  }, []);

  const close = useCallback(() => {
    setOpen(false);
    setOpenedByChat(false);
  }, []);

  // Opening, and a provider change while open: the status and the sign-in state again.
  useEffect(() => {
    if (!open) return;
    void checkProvider(provider);
    commands.fetchLoginState().then(
      (state) => {
        setLogin(state);
        if (state.active) setPolling(true);
      },
      () => setLogin(IDLE_LOGIN_STATE),
    );
  }, [open, provider, checkProvider, commands]);

  // The sign-in poll: at once, then every 900 ms without waiting for the previous answer. It
  // stops with the popover (polling stays on, so it starts again when it opens).
  useEffect(() => {
    if (!open || !polling) return;
    let stopped = false;
    const stop = () => {
      stopped = true;
      clearInterval(timer);
      setPolling(false);
    };
    const poll = async () => {
      try {
        const state = await commands.fetchLoginState();
        if (stopped) return;
        setLogin(state);
        if (!state.active) {
          stop();
          void checkProvider(providerRef.current);
        }
      } catch (failure) {
        if (stopped) return;
        stop();
        setError(connectionErrorText(failure));
      }
    };
    const timer = setInterval(() => void poll(), LOGIN_POLL_MS);
    void poll();
    return () => {
      stopped = true;
      clearInterval(timer);
    };
  }, [open, polling, provider, checkProvider, commands]);

  useEffect(() => {
    const reload = () => setSettings(loadAiSettings());
    const openedFromChat = (event: PageEvent<typeof pageEvent.openAi>) => {
      const wanted = providerOfOpenEvent(event);
      if (wanted) {
        // Stored without the settings-changed event: the chat asked for this provider itself.
        setSettings((current) => {
          const next = { ...current, provider: wanted };
          saveAiSettings(next);
          return next;
        });
      }
      setOpen(true);
      setOpenedByChat(true);
    };
    const closeFromChat = () => {
      if (!openedByChatRef.current) return;
      setOpen(false);
      setOpenedByChat(false);
      emitPageEvent(pageEvent.chatFocus);
    };
    const stops = [
      onPageEvent(pageEvent.aiChanged, reload),
      onPageEvent(pageEvent.openAi, openedFromChat),
      onPageEvent(pageEvent.aiClose, closeFromChat),
    ];
    return () => {
      for (const stop of stops) stop();
    };
  }, []);

  const choice = settings.models[provider];
  return {
    open,
    settings,
    status,
    login,
    checking,
    code,
    error,
    openedByChat,
    toggle: () => (open ? close() : setOpen(true)),
    close,
    checkProvider,
    chooseProvider(next) {
      setCode("");
      setError("");
      setStatus(null);
      setLogin(IDLE_LOGIN_STATE);
      updateSettings({ ...settings, provider: next });
    },
    chooseModelMode(mode) {
      updateSettings({ ...settings, models: { ...settings.models, [provider]: { ...choice, mode } } });
    },
    typeModelName(text) {
      const name = text.slice(0, MODEL_NAME_LIMIT);
      updateSettings({ ...settings, models: { ...settings.models, [provider]: { mode: "custom", name } } });
    },
    typeCode: setCode,
    async startConnection() {
      setError("");
      try {
        await commands.startProviderLogin(provider);
        setLogin(await commands.fetchLoginState());
        setPolling(true);
      } catch (failure) {
        setError(connectionErrorText(failure));
      }
    },
    async submitCode() {
      const trimmed = code.trim();
      if (trimmed === "") return;
      setError("");
      try {
        await commands.sendLoginCode(trimmed);
        setCode("");
        setPolling(true);
      } catch (failure) {
        setError(connectionErrorText(failure));
      }
    },
    reopenLoginPage() {
      commands.openLoginUrl(login.loginUrl).catch((failure: unknown) => setError(connectionErrorText(failure)));
    },
  };
}
