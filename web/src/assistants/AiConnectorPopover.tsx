// The connector's popover: provider, model, the provider's status and the connection of its tool.
import type { KeyboardEvent } from "react";
import { DESKTOP_ONLY_TEXT } from "./aiCommands";
import { AI_PROVIDERS, providerName, type ModelMode } from "./aiSettings";
import type { AiConnector } from "./useAiConnector";

const MODEL_PLACEHOLDER = { codex: "Ejemplo: gpt-5", claude: "Ejemplo: claude-sonnet" } as const;

/** The popover of an open connector. */
export function AiConnectorPopover({ connector }: { connector: AiConnector }) {
  const { settings, status, login, checking, code, error, openedByChat, close } = connector;
  const provider = settings.provider;
  const name = providerName(provider);
  const choice = settings.models[provider];
  const signingIn = login.active && login.provider === provider;
  const connected = status?.authenticated === true;
  const showConnect = status?.installed === true && !signingIn && (!connected || openedByChat);
  const showInstallHint = !checking && status !== null && !status.installed && status.message !== DESKTOP_ONLY_TEXT;
  const codeKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") void connector.submitCode();
  };

  return (
    <div className="ai-connector-popover" role="dialog" aria-label="IA local">
      <div className="ai-connector-head">
        <div>
          <div className="ai-connector-title">IA local</div>
          <div className="ai-connector-subtitle">Elegí el motor de esta computadora</div>
        </div>
        <button type="button" className="ai-connector-close" aria-label="Cerrar" onClick={close}>
          ×
        </button>
      </div>

      <div className="ai-connector-providers" role="radiogroup" aria-label="Proveedor">
        {AI_PROVIDERS.map((info) => (
          <button
            key={info.id}
            type="button"
            role="radio"
            aria-checked={info.id === provider}
            className={`ai-connector-provider${info.id === provider ? " selected" : ""}`}
            onClick={() => info.id !== provider && connector.chooseProvider(info.id)}
          >
            <span className="ai-connector-provider-mark" aria-hidden="true">
              {info.name.charAt(0)}
            </span>
            <span className="ai-connector-provider-name">{info.name}</span>
            <span className="ai-connector-provider-company">{info.company}</span>
          </button>
        ))}
      </div>

      <div className={`ai-connector-status${connected ? " connected" : ""}`} aria-live="polite">
        <span className="ai-connector-status-dot" aria-hidden="true" />
        <div className="ai-connector-status-text">
          <div>{checking ? "Revisando…" : (status?.message ?? "Sin revisar")}</div>
          {!checking && status?.version ? <div className="ai-connector-version">{status.version}</div> : null}
        </div>
        <button
          type="button"
          className="ai-connector-recheck"
          disabled={checking}
          onClick={() => void connector.checkProvider(provider)}
        >
          Revisar
        </button>
      </div>

      <label className="ai-connector-field">
        <span>Modelo</span>
        <select value={choice.mode} onChange={(event) => connector.chooseModelMode(event.target.value as ModelMode)}>
          <option value="default">{`Predeterminado de ${name}`}</option>
          <option value="custom">Elegir otro modelo</option>
        </select>
      </label>
      {choice.mode === "custom" && (
        <label className="ai-connector-field">
          <span>Nombre del modelo</span>
          <input
            type="text"
            value={choice.name}
            placeholder={MODEL_PLACEHOLDER[provider]}
            autoComplete="off"
            spellCheck={false}
            onChange={(event) => connector.typeModelName(event.target.value)}
          />
        </label>
      )}

      {signingIn && (
        <div className="ai-connector-signin">
          <div>Terminá la conexión en el navegador.</div>
          {login.loginUrl !== "" && (
            <button type="button" className="ai-connector-link" onClick={connector.reopenLoginPage}>
              Volver a abrir la página
            </button>
          )}
          {login.needsCode && (
            <div className="ai-connector-code">
              <input
                type="text"
                aria-label="Código de conexión"
                placeholder="Pegá aquí el código"
                value={code}
                autoComplete="off"
                spellCheck={false}
                onChange={(event) => connector.typeCode(event.target.value)}
                onKeyDown={codeKey}
              />
              <button
                type="button"
                className="ai-connector-primary"
                disabled={code.trim() === ""}
                onClick={() => void connector.submitCode()}
              >
                Enviar
              </button>
            </div>
          )}
          {login.codeRejected && (
            <div className="ai-connector-error">Ese código no funcionó. Copiá el nuevo código completo.</div>
          )}
        </div>
      )}

      {error !== "" && (
        <div className="ai-connector-error" role="alert">
          {error}
        </div>
      )}

      {showConnect && (
        <button
          type="button"
          className="ai-connector-primary ai-connector-connect"
          onClick={() => void connector.startConnection()}
        >
          {`Conectar ${name}${connected ? " con tu cuenta" : ""}`}
        </button>
      )}
      {showInstallHint && <div className="ai-connector-hint">{`Primero instalá ${name} en esta computadora.`}</div>}

      <p className="ai-connector-note">
        La elección y el nombre del modelo se guardan únicamente en esta computadora. Corvela Tessaro no guarda claves.
      </p>
    </div>
  );
}
