// The installer's views on the update card: the download's progress, and the card's buttons.
import { laterLabel, progressBarWidth, progressCaption, progressPercent } from "./updateCard";
import type { UpdateFlow, UpdateView } from "./updateFlow";

/** The download or installation under way. */
export function Progress({ view }: { view: UpdateView }) {
  const percent = progressPercent(view.downloaded, view.total);
  return (
    <div className="editor-update-progress" aria-live="polite">
      <div className="editor-update-progress-track">
        <div className="editor-update-progress-bar" style={{ width: progressBarWidth(percent) }} />
      </div>
      <span className="editor-update-progress-caption">{progressCaption(view.phase, percent)}</span>
    </div>
  );
}

/** The card's buttons: later, install or retry, and the download from the site after a failure. */
export function Actions({ view, flow }: { view: UpdateView; flow: UpdateFlow }) {
  const later = (
    <button type="button" className="editor-update-secondary" onClick={() => flow.later()}>
      {laterLabel(view.firstTime)}
    </button>
  );
  return (
    <div className="editor-update-actions">
      {view.phase === "failed" && (
        <button
          type="button"
          className="editor-update-secondary"
          onClick={() => flow.downloadFromSite(navigator.userAgent)}
        >
          Descargar desde el sitio
        </button>
      )}
      {later}
      <button type="button" className="editor-update-primary" onClick={() => flow.install()}>
        {view.phase === "failed" ? "Reintentar" : "Actualizar ahora"}
      </button>
    </div>
  );
}
