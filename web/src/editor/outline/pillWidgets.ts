// The controls of a pill header: its box (with the collapsed mark and the title placeholder),
// the counts of a collapsed pill, and the fold button. Built from elements, attributes and text
// nodes only.
import { EditorSelection } from "@codemirror/state";
import { WidgetType, type EditorView } from "@codemirror/view";
import { parsePillHeader } from "../../documents/pillHeader";
import { type PillStats, ruleEdit, togglePillFold } from "../lines";

function span(className: string, text?: string): HTMLSpanElement {
  const element = document.createElement("span");
  element.className = className;
  if (text !== undefined) element.textContent = text;
  return element;
}

/** Toggles the box of the pill whose header holds `pos`; false when that line is no header. */
function togglePillCheckAt(view: EditorView, pos: number): boolean {
  const line = view.state.doc.lineAt(pos);
  const header = parsePillHeader(line.text);
  if (!header) return false;
  const box = line.from + header.checkOffset;
  view.dispatch(
    ruleEdit({ changes: { from: box, to: box + 1, insert: header.checked ? " " : "x" } }, "input", { noScroll: true }),
  );
  return true;
}

/** The header widget that stands in for ":::pill [ ] ". */
export class PillHeaderWidget extends WidgetType {
  constructor(
    readonly checked: boolean,
    readonly collapsed: boolean,
    readonly showPlaceholder: boolean,
  ) {
    super();
  }

  eq(other: PillHeaderWidget): boolean {
    return (
      other.checked === this.checked &&
      other.collapsed === this.collapsed &&
      other.showPlaceholder === this.showPlaceholder
    );
  }

  toDOM(view: EditorView): HTMLElement {
    const wrap = span("cm-pill-header-widget");
    const slot = span("cm-pill-checkbox-slot");
    const input = document.createElement("input");
    input.type = "checkbox";
    input.className = "cm-task-checkbox cm-pill-checkbox";
    input.checked = this.checked;
    input.setAttribute("aria-label", this.checked ? "Marcar píldora como pendiente" : "Marcar píldora como completada");
    input.addEventListener("mousedown", (event) => event.preventDefault());
    input.addEventListener("click", (event) => {
      event.preventDefault();
      togglePillCheckAt(view, view.posAtDOM(wrap));
      view.focus();
    });
    slot.append(input);
    wrap.append(slot);
    if (this.collapsed) {
      const mark = span("cm-pill-collapsed-indicator", ">>>");
      mark.setAttribute("aria-hidden", "true");
      wrap.append(mark);
    }
    if (this.showPlaceholder) {
      const placeholder = span("cm-pill-title-placeholder", "Título de la píldora…");
      placeholder.addEventListener("mousedown", (event) => event.preventDefault());
      placeholder.addEventListener("click", () => {
        const line = view.state.doc.lineAt(view.posAtDOM(wrap));
        const header = parsePillHeader(line.text);
        if (!header) return;
        view.dispatch({ selection: EditorSelection.cursor(line.from + header.prefixLength), scrollIntoView: true });
        view.focus();
      });
      wrap.append(placeholder);
    }
    return wrap;
  }

  // Clicks reach the editor (the header click folds); presses do not move its cursor.
  ignoreEvent(event: Event): boolean {
    return event.type !== "click";
  }
}

const plural = (count: number, one: string, many: string): string => `${count} ${count === 1 ? one : many}`;

/** The counts of a collapsed pill. */
export class PillStatsWidget extends WidgetType {
  constructor(readonly stats: PillStats) {
    super();
  }

  eq(other: PillStatsWidget): boolean {
    return (
      other.stats.lines === this.stats.lines &&
      other.stats.emptyChecks === this.stats.emptyChecks &&
      other.stats.filledChecks === this.stats.filledChecks
    );
  }

  toDOM(): HTMLElement {
    const { lines, emptyChecks, filledChecks } = this.stats;
    const wrap = span("cm-pill-stats");
    wrap.setAttribute(
      "aria-label",
      [
        plural(lines, "línea", "líneas"),
        plural(emptyChecks, "check vacío", "checks vacíos"),
        plural(filledChecks, "check lleno", "checks llenos"),
      ].join(", "),
    );
    const lineCount = span("cm-pill-stat cm-pill-stat--lines", plural(lines, "línea", "líneas"));
    lineCount.dataset.pillStat = "lines";
    wrap.append(lineCount);
    for (const [kind, box, count] of [
      ["empty", "empty", emptyChecks],
      ["checked", "filled", filledChecks],
    ] as const) {
      const stat = span("cm-pill-stat");
      stat.dataset.pillStat = kind;
      const mark = span(`cm-pill-stat-checkbox cm-pill-stat-checkbox--${box}`);
      mark.setAttribute("aria-hidden", "true");
      stat.append(mark, span("", String(count)));
      wrap.append(stat);
    }
    return wrap;
  }

  ignoreEvent(): boolean {
    return true;
  }
}

/** The fold button at the end of a header with body lines. */
export class PillFoldToggleWidget extends WidgetType {
  constructor(
    readonly collapsed: boolean,
    readonly header: number,
    readonly from: number,
    readonly to: number,
  ) {
    super();
  }

  eq(other: PillFoldToggleWidget): boolean {
    return (
      other.collapsed === this.collapsed &&
      other.header === this.header &&
      other.from === this.from &&
      other.to === this.to
    );
  }

  private apply(button: HTMLButtonElement): void {
    const label = this.collapsed ? "Desplegar píldora" : "Plegar píldora";
    button.className = `cm-pill-fold-toggle cm-pill-fold-toggle--${this.collapsed ? "closed" : "open"}`;
    button.title = label;
    button.setAttribute("aria-label", label);
    button.setAttribute("aria-expanded", this.collapsed ? "false" : "true");
    button.dataset.foldCollapsed = String(this.collapsed);
    button.dataset.foldHeader = String(this.header);
    button.dataset.foldFrom = String(this.from);
    button.dataset.foldTo = String(this.to);
  }

  toDOM(view: EditorView): HTMLElement {
    const button = document.createElement("button");
    button.type = "button";
    button.tabIndex = -1;
    this.apply(button);
    button.addEventListener("mousedown", (event) => event.preventDefault());
    button.addEventListener("click", (event) => {
      event.preventDefault();
      event.stopPropagation();
      const header = Number(button.dataset.foldHeader);
      const from = Number(button.dataset.foldFrom);
      const to = Number(button.dataset.foldTo);
      if (![header, from, to].every(Number.isFinite)) return;
      togglePillFold(view, header, from, to, button.dataset.foldCollapsed === "true");
    });
    return button;
  }

  updateDOM(dom: HTMLElement): boolean {
    if (!(dom instanceof HTMLButtonElement)) return false;
    this.apply(dom);
    return true;
  }

  ignoreEvent(): boolean {
    return true;
  }
}
