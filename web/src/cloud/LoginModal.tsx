// The dialog that signs in to the cloud account with e-mail and password. The sign-in itself and
// its messages are `signIn`'s; the dialog shows them and hands a new account to the store.
import { useRef, useState, type FormEvent, type KeyboardEvent, type MouseEvent } from "react";
import type { EditorStoreApi } from "../documents/editorState";
import { logoUrl } from "../documents/productImages";
import { signIn } from "./accountSession";
import { useBackdropBlur } from "../widgets/backdropBlur";
import "./LoginModal.css";

/** Properties of `LoginModal`. */
interface LoginModalProps {
  /** Hides the dialog; the dialog never hides itself. */
  onClose(): void;
  /** Runs after a sign-in, once the store holds the new account. */
  onSuccess?(): void;
  /** The window's documents, which take the new account. */
  store: EditorStoreApi;
}

/** The error shown when the address or the password is left empty. */
const emptyFieldsText = "Completá correo y contraseña.";

/** The sign-in dialog. */
export function LoginModal({ onClose, onSuccess, store }: LoginModalProps) {
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [showPassword, setShowPassword] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  // Set at once, before React draws the disabled button: a second Enter cannot slip in between.
  const running = useRef(false);
  useBackdropBlur();

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (running.current) return;
    const address = email.trim();
    if (address === "" || password.trim() === "") {
      setError(emptyFieldsText);
      return;
    }
    running.current = true;
    setBusy(true);
    setError("");
    // Closing the dialog meanwhile does not stop the sign-in: its account still reaches the store.
    const result = await signIn(address, password);
    running.current = false;
    setBusy(false);
    if (result.ok && result.session) {
      store.getState().setSession(result.session);
      onSuccess?.();
      onClose();
    } else {
      setError(result.message);
    }
  };

  const pressOutside = (event: MouseEvent) => {
    if (event.target === event.currentTarget && !running.current) onClose();
  };

  const keyDown = (event: KeyboardEvent) => {
    if (event.key === "Escape" && !running.current) {
      event.preventDefault();
      onClose();
    }
  };

  return (
    <div className="modal-overlay" onMouseDown={pressOutside} onKeyDown={keyDown}>
      <div className="login-modal" role="dialog" aria-modal="true" aria-labelledby="login-title">
        <div className="login-aurora" aria-hidden="true" />
        <button type="button" className="modal-x" aria-label="Cerrar" onClick={onClose}>
          ✕
        </button>
        <div className="login-body">
          <div className="login-brand">
            <img className="login-logo" src={logoUrl} alt="Corvela" />
            <div>
              <h2 id="login-title">Iniciar sesión en Corvela</h2>
              <div className="login-sub">Conectá tu cuenta para etiquetar personas y enviar al Tablero.</div>
            </div>
          </div>
          <form className="login-form" onSubmit={(event) => void submit(event)} noValidate>
            <label className="field">
              <span>Correo</span>
              <input
                type="email"
                autoComplete="username"
                placeholder="nombre@institucion.edu"
                autoFocus
                value={email}
                onChange={(event) => setEmail(event.target.value)}
              />
            </label>
            <label className="field">
              <span>Contraseña</span>
              <span className="pw-wrap">
                <input
                  type={showPassword ? "text" : "password"}
                  autoComplete="current-password"
                  placeholder="••••••••"
                  value={password}
                  onChange={(event) => setPassword(event.target.value)}
                />
                <button
                  type="button"
                  className="pw-toggle"
                  tabIndex={-1}
                  aria-label={showPassword ? "Ocultar contraseña" : "Mostrar contraseña"}
                  onClick={() => setShowPassword((shown) => !shown)}
                >
                  {showPassword ? "🙈" : "👁️"}
                </button>
              </span>
            </label>
            {error !== "" && (
              <div className="login-error" role="alert">
                {error}
              </div>
            )}
            <button type="submit" className="btn-primary" disabled={busy}>
              {busy ? "Ingresando…" : "Ingresar"}
            </button>
          </form>
          <div className="login-foot">
            Tus notas siguen siendo locales. Solo se usa la cuenta para las funciones de Corvela.
          </div>
        </div>
      </div>
    </div>
  );
}
