// The look of the note editor. Every colour comes from the page variables of the document root,
// which the stylesheet's root rule defines before the appearance settings overwrite them; the type
// sizes fall back to the default settings until those are first applied.
// Indentation is counted in the base font's character widths, so larger heading type still lines
// up with the outline.
import { EditorView } from "@codemirror/view";

const fontSize = "var(--editor-font-size, 15px)";
const lineHeight = "var(--editor-line-height, 1.7)";
const headingScale = (level: number): string => `var(--heading-${level}-scale, 1)`;
const dimmed = "color-mix(in oklab, var(--fg) 65%, var(--bg))";

type Rules = Record<string, Record<string, string>>;

function levelRules(): Rules {
  const rules: Rules = {};
  for (let level = 1; level <= 5; level++) {
    rules[`.cm-line.cm-indent-${level}`] = { "--line-indent": `calc(${2 * level}ch + 2px)` };
  }
  for (let level = 1; level <= 5; level++) {
    const colour = `var(--heading-${level})`;
    rules[`.cm-line.cm-heading-${level}`] = {
      fontSize: `calc(${fontSize} * ${headingScale(level)})`,
      "--line-indent": `calc(${2 * (level - 1)}ch / ${headingScale(level)} + 2px)`,
      color: colour,
      fontWeight: "700",
    };
    rules[`.cm-line.cm-heading-${level} span`] = { color: colour, fontWeight: "700" };
    rules[`.cm-gutterElement.cm-heading-gutter-${level}`] = {
      "--gutter-row": `calc(${fontSize} * ${headingScale(level)} * ${lineHeight})`,
    };
  }
  return rules;
}

const checkbox: Rules = {
  ".cm-task-checkbox-slot, .cm-pill-checkbox-slot": {
    display: "inline-block",
    width: "19px",
    height: "15px",
    verticalAlign: "middle",
    position: "relative",
    top: "-0.5em",
    // An inline block inherits the line's hanging text-indent.
    textIndent: "0",
  },
  ".cm-task-checkbox": {
    appearance: "none",
    WebkitAppearance: "none",
    boxSizing: "border-box",
    width: "12px",
    height: "12px",
    margin: "0",
    border: "1.1px solid var(--checkbox-border)",
    borderRadius: "3px",
    background: "var(--checkbox-bg)",
    position: "relative",
    cursor: "pointer",
    verticalAlign: "middle",
  },
  ".cm-task-checkbox:checked": {
    background: "var(--checkbox-checked)",
    borderColor: "color-mix(in srgb, var(--checkbox-checked) 55%, white)",
  },
  ".cm-task-checkbox:checked::after": {
    content: '""',
    position: "absolute",
    left: "50%",
    top: "45%",
    width: "5px",
    height: "2px",
    borderLeft: "1.2px solid #fff",
    borderBottom: "1.2px solid #fff",
    transform: "translate(-50%, -50%) rotate(-45deg)",
  },
  ".cm-task-checkbox:focus-visible": { outline: "2px solid var(--accent)", outlineOffset: "2px" },
};

const pills: Rules = {
  ".cm-line.cm-pill-header": {
    fontWeight: "600",
    borderTopLeftRadius: "6px",
    borderTopRightRadius: "6px",
    background: "var(--pill-header)",
    boxShadow: "inset 1px 0 0 var(--pill-border), inset -1px 0 0 var(--pill-border), inset 0 1px 0 var(--pill-border)",
    transition: "background-color 150ms, box-shadow 150ms",
    cursor: "pointer",
    position: "relative",
  },
  ".cm-line.cm-pill-body": {
    background: "var(--pill-body)",
    boxShadow: "inset 1px 0 0 var(--pill-border), inset -1px 0 0 var(--pill-border)",
    color: "var(--fg)",
    fontWeight: "400",
    fontStyle: "normal",
    transition: "background-color 150ms, box-shadow 150ms",
  },
  ".cm-line.cm-pill-header.cm-pill-last, .cm-line.cm-pill-header.cm-pill-collapsed": {
    borderRadius: "6px",
    boxShadow: "inset 0 0 0 1px var(--pill-border)",
  },
  ".cm-line.cm-pill-header.cm-pill-collapsed": { background: "var(--pill-collapsed)" },
  ".cm-line.cm-pill-body.cm-pill-last": {
    borderBottomLeftRadius: "6px",
    borderBottomRightRadius: "6px",
    boxShadow: "inset 1px 0 0 var(--pill-border), inset -1px 0 0 var(--pill-border), inset 0 -1px 0 var(--pill-border)",
  },
  ".cm-line.cm-pill-header.cm-pill-checked": {
    color: dimmed,
    background: "color-mix(in srgb, var(--pill-complete) 76%, var(--bg))",
  },
  ".cm-line.cm-pill-checked-body": { background: "color-mix(in srgb, var(--pill-complete) 12%, transparent)" },
  ".cm-line.cm-pill-foldable": { paddingRight: "30px" },
  ".cm-line.cm-pill-foldable.cm-pill-collapsed": { paddingRight: "182px" },
  ".cm-pill-header-widget": {
    display: "inline-block",
    textIndent: "0",
    height: "1em",
    fontWeight: "400",
    marginRight: "3px",
    verticalAlign: "middle",
    position: "relative",
    top: "-0.5em",
  },
  ".cm-pill-collapsed-indicator": {
    display: "inline-block",
    height: "15px",
    marginRight: "6px",
    color: "var(--pill-collapsed-mark)",
    fontWeight: "700",
    letterSpacing: "-0.16em",
    userSelect: "none",
  },
  ".cm-pill-stats": {
    position: "absolute",
    right: "34px",
    top: "50%",
    transform: "translateY(-50%)",
    display: "inline-flex",
    alignItems: "center",
    gap: "10px",
    maxWidth: "calc(100% - 190px)",
    color: "var(--muted)",
    fontSize: "10px",
    fontWeight: "500",
    whiteSpace: "nowrap",
    pointerEvents: "none",
    userSelect: "none",
  },
  ".cm-pill-stat": { display: "inline-flex", alignItems: "center" },
  ".cm-pill-stat-checkbox": {
    display: "inline-block",
    boxSizing: "border-box",
    width: "8px",
    height: "8px",
    marginRight: "4px",
    border: "1px solid var(--checkbox-border)",
    borderRadius: "2px",
    background: "var(--checkbox-bg)",
    position: "relative",
  },
  ".cm-pill-stat-checkbox--filled": { background: "var(--checkbox-checked)" },
  ".cm-pill-stat-checkbox--filled::after": {
    content: '""',
    position: "absolute",
    left: "50%",
    top: "40%",
    width: "3px",
    height: "1.5px",
    borderLeft: "1px solid #fff",
    borderBottom: "1px solid #fff",
    transform: "translate(-50%, -50%) rotate(-45deg)",
  },
  ".cm-pill-title-placeholder": { color: "var(--muted)", fontWeight: "400", whiteSpace: "nowrap", cursor: "text" },
  ".cm-pill-title": { cursor: "text" },
  ".cm-pill-fold-toggle": {
    position: "absolute",
    right: "4px",
    top: "50%",
    transform: "translateY(-50%)",
    width: "22px",
    height: "22px",
    padding: "0",
    border: "none",
    borderRadius: "4px",
    background: "transparent",
    color: "var(--muted)",
    cursor: "pointer",
    display: "inline-flex",
    alignItems: "center",
    justifyContent: "center",
  },
  ".cm-pill-fold-toggle:hover": { color: "var(--fg)", background: "color-mix(in srgb, var(--fg) 6%, transparent)" },
  ".cm-pill-fold-toggle:focus-visible": { outline: "2px solid var(--accent)", outlineOffset: "-2px" },
  ".cm-pill-fold-toggle::before": {
    content: '""',
    width: "0",
    height: "0",
    borderTop: "4px solid transparent",
    borderBottom: "4px solid transparent",
    borderLeft: "8px solid currentColor",
    transition: "transform 150ms",
  },
  ".cm-pill-fold-toggle--open::before": { transform: "rotate(90deg)" },
  ".cm-line.cm-pill-motion-collapse": { animation: "pill-header-collapse 170ms ease-out" },
  ".cm-line.cm-pill-motion-expand": { animation: "pill-header-expand 170ms ease-out" },
  "@keyframes pill-header-collapse": {
    from: { opacity: "0.82", filter: "brightness(1.16)" },
    to: { opacity: "1", filter: "brightness(1)" },
  } as unknown as Record<string, string>,
  "@keyframes pill-header-expand": {
    from: { opacity: "0.86", filter: "brightness(1.12)" },
    to: { opacity: "1", filter: "brightness(1)" },
  } as unknown as Record<string, string>,
  "@media (prefers-reduced-motion: reduce)": {
    ".cm-line.cm-pill-header, .cm-line.cm-pill-body, .cm-pill-fold-toggle::before, .cm-foldPlaceholder, .cm-pill-collapsed-indicator":
      {
        transition: "none",
      },
    ".cm-line.cm-pill-motion-collapse, .cm-line.cm-pill-motion-expand": { animation: "none" },
  } as unknown as Record<string, string>,
};

const gutters: Rules = {
  ".cm-gutters": {
    background: "var(--bg-2)",
    borderRight: "1px solid var(--border)",
    color: "var(--muted)",
  },
  ".cm-gutterElement": { "--gutter-row": `calc(${fontSize} * ${lineHeight})` },
  ".cm-lineNumbers .cm-gutterElement": {
    fontSize: "12px",
    lineHeight: "var(--gutter-row)",
    minWidth: "36px",
    padding: "0 8px",
    textAlign: "right",
    display: "flex",
    alignItems: "flex-start",
    justifyContent: "flex-end",
  },
  ".cm-activeLineGutter": { background: "var(--active-line)" },
  ".cm-lineNumbers .cm-activeLineGutter": { color: "var(--fg)", fontWeight: "600" },
  ".cm-foldGutter .cm-gutterElement": {
    display: "flex",
    alignItems: "flex-start",
    justifyContent: "center",
    minWidth: "22px",
    cursor: "pointer",
  },
  ".cm-fold-toggle": {
    display: "inline-flex",
    alignItems: "center",
    justifyContent: "center",
    width: "18px",
    height: "var(--gutter-row)",
    // The marker's character is there for its text, not drawn: at size 0 it takes no room. The
    // generic family spares the page finding the editor's fonts at that size, which shows nothing.
    fontSize: "0",
    fontFamily: "monospace",
    color: "var(--faint)",
  },
  ".cm-foldGutter .cm-gutterElement:hover .cm-fold-toggle": { color: "var(--hover-fg)" },
  ".cm-fold-toggle--open::before": {
    content: '""',
    borderLeft: "4px solid transparent",
    borderRight: "4px solid transparent",
    borderTop: "5px solid currentColor",
  },
  ".cm-fold-toggle--closed::before": {
    content: '""',
    borderTop: "4px solid transparent",
    borderBottom: "4px solid transparent",
    borderLeft: "5px solid currentColor",
  },
  ".cm-foldGutter .cm-gutterElement.cm-pill-header-gutter .cm-fold-toggle": {
    visibility: "hidden",
    pointerEvents: "none",
  },
  ".cm-foldGutter .cm-gutterElement.cm-pill-header-gutter": { pointerEvents: "none" },
  ".cm-foldGutter .cm-gutterElement.cm-pill-header-gutter.cm-pill-wrap-open, .cm-foldGutter .cm-gutterElement.cm-pill-header-gutter.cm-pill-wrap-closed":
    {
      pointerEvents: "auto",
    },
  ".cm-foldGutter .cm-gutterElement.cm-pill-wrap-open .cm-fold-toggle, .cm-foldGutter .cm-gutterElement.cm-pill-wrap-closed .cm-fold-toggle":
    {
      visibility: "visible",
      pointerEvents: "auto",
    },
  ".cm-foldGutter .cm-gutterElement.cm-pill-wrap-open .cm-fold-toggle::before": {
    content: '""',
    borderTop: "5px solid currentColor",
    borderBottom: "0",
    borderLeft: "4px solid transparent",
    borderRight: "4px solid transparent",
  },
  ".cm-foldGutter .cm-gutterElement.cm-pill-wrap-closed .cm-fold-toggle::before": {
    content: '""',
    borderLeft: "5px solid currentColor",
    borderRight: "0",
    borderTop: "4px solid transparent",
    borderBottom: "4px solid transparent",
  },
};

/** The editor's theme, installed as its last extension. */
export const editorTheme = EditorView.theme({
  "&": {
    height: "100%",
    fontSize,
    background: "transparent",
    color: "var(--fg)",
  },
  "&.cm-focused": { outline: "none" },
  ".cm-scroller": {
    fontFamily: "var(--editor-font, Menlo, monospace)",
    lineHeight,
    overflow: "auto",
    paddingBottom: "8px",
    WebkitFontSmoothing: "auto",
    fontSynthesis: "none",
  },
  ".cm-content": {
    flexGrow: "1",
    minWidth: "0",
    maxWidth: "none",
    margin: "0",
    padding: "16px 22px 40vh",
    caretColor: "var(--accent)",
  },
  ".cm-line": {
    "--line-indent": "2px",
    paddingLeft: "var(--line-indent)",
    paddingRight: "2px",
  },
  ...levelRules(),
  ".cm-line.cm-task-line": {
    paddingLeft: "calc(var(--line-indent) + var(--task-source-indent, 0ch) + 19px)",
    textIndent: "-19px",
    color: "var(--fg)",
    fontStyle: "normal",
    textDecoration: "none",
  },
  ".cm-line.cm-task-line span": { color: "var(--fg)", fontStyle: "normal", textDecoration: "none" },
  ".cm-line.cm-task-line .cm-task-completed-text, .cm-line.cm-task-line .cm-task-completed-text span": {
    color: dimmed,
    textDecoration: "none",
  },
  ".cm-line.cm-list-line": {
    paddingLeft: "calc(var(--line-indent) + var(--list-prefix-width, 0ch))",
    textIndent: "calc(-1 * var(--list-prefix-width, 0ch))",
  },
  ".cm-line.cm-leading-indent-line": {
    paddingLeft: "calc(var(--line-indent) + var(--source-indent-width, 0ch))",
    textIndent: "calc(-1 * var(--source-indent-width, 0ch))",
  },
  ...checkbox,
  ...pills,
  ...gutters,
  ".cm-pill-header .cm-foldPlaceholder:not(.cm-foldPlaceholder-line)": { display: "none" },
  ".cm-foldPlaceholder": {
    background: "var(--bg-2)",
    border: "1px solid var(--border)",
    borderRadius: "4px",
    color: "var(--muted)",
    margin: "0 1px",
    padding: "0 2px",
    fontWeight: "normal",
    fontStyle: "normal",
    textDecoration: "none",
    cursor: "pointer",
  },
  ".cm-foldPlaceholder:hover": { color: "var(--hover-fg)", borderColor: "var(--border-strong)" },
  ".cm-activeLine": { background: "var(--active-line)" },
  ".cm-cursor, .cm-dropCursor": { borderLeft: "2px solid var(--accent)" },
  "&.cm-focused > .cm-scroller > .cm-selectionLayer .cm-selectionBackground, .cm-selectionBackground": {
    background: "transparent",
  },
  ".cm-content ::selection": { background: "transparent" },
  ".cm-text-selection": { background: "var(--selection)" },
  ".cm-search-match": {
    background: "color-mix(in srgb, var(--search-match, #e2b93b) 32%, transparent)",
    borderRadius: "2px",
  },
  ".cm-search-match-current": {
    background: "color-mix(in srgb, var(--search-match, #e2b93b) 62%, transparent)",
    boxShadow: "0 0 0 1px var(--search-match, #e2b93b)",
  },
  ".cm-tooltip": {
    background: "var(--panel)",
    border: "1px solid var(--border)",
    borderRadius: "8px",
    color: "var(--fg)",
    boxShadow: "0 8px 28px rgba(0, 0, 0, 0.28)",
  },
  ".cm-tooltip-autocomplete ul li": { padding: "4px 10px" },
  ".cm-tooltip-autocomplete ul li[aria-selected]": { background: "var(--accent)", color: "var(--on-accent)" },
});
