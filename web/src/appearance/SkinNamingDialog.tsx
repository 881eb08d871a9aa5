// The naming dialog over the colours dialog: asks the name under which the edited settings are
// saved as a skin of the user's.
import { useEffect, useRef, type FormEvent } from "react";
import { skinNameLimit } from "./skin";
import "./SkinNamingDialog.css";

interface SkinNamingDialogProps {
  explanation: string;
  value: string;
  error: string;
  onValue(value: string): void;
  onSave(): void;
  onCancel(): void;
}

export function SkinNamingDialog(props: SkinNamingDialogProps) {
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => field.current?.focus(), []);
  const submit = (event: FormEvent): void => {
    event.preventDefault();
    props.onSave();
  };
  return (
    <div
      className="skin-naming-overlay"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) props.onCancel();
      }}
    >
      <form
        className="skin-naming"
        role="dialog"
        aria-modal="true"
        aria-labelledby="skin-naming-title"
        onSubmit={submit}
      >
        <h3 id="skin-naming-title">Guardar skin</h3>
        <p>{props.explanation}</p>
        <input
          ref={field}
          type="text"
          aria-label="Nombre del skin"
          maxLength={skinNameLimit}
          value={props.value}
          onChange={(event) => props.onValue(event.target.value)}
        />
        {props.error !== "" && (
          <div className="skin-naming-error" role="alert">
            {props.error}
          </div>
        )}
        <div className="skin-naming-actions">
          <button type="button" onClick={props.onCancel}>
            Cancelar
          </button>
          <button type="submit" className="primary">
            Guardar
          </button>
        </div>
      </form>
    </div>
  );
}
