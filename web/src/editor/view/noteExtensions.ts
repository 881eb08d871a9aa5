// The extensions of every note's editor state, in their fixed order. Precedence wrappers decide
// between the key bindings and input handlers; within a precedence, the order below does.
import { EditorState, Prec, type Extension } from "@codemirror/state";
import { closeBrackets, closeBracketsKeymap, completionKeymap } from "@codemirror/autocomplete";
import { defaultKeymap, historyKeymap, indentWithTab } from "@codemirror/commands";
import { markdownKeymap, pasteURLAsLink } from "@codemirror/lang-markdown";
import { foldKeymap, indentUnit, syntaxHighlighting } from "@codemirror/language";
import {
  drawSelection,
  EditorView,
  highlightActiveLine,
  highlightActiveLineGutter,
  keymap,
  lineNumbers,
  placeholder,
  type ViewUpdate,
} from "@codemirror/view";
import type { IndentLevel } from "../../documents/noteTabs";
import { appearanceKey, appearanceRemeasure, lineHeightEstimates, remeasureCounter } from "../measure";
import { caretRest } from "./caretRest";
import { clipboardHandlers } from "../clipboard";
import {
  editorKeymap,
  emptiedPillItemField,
  headingHashInput,
  hiddenPrefixTyping,
  joinedLineField,
  selectionRestorer,
  taskBracketInput,
} from "../keys";
import { editorTheme } from "./editorTheme";
import {
  fileLinkDecorationsIn,
  fileLinks,
  fileLinkServices,
  imageServices,
  type ImageServices,
  lineHoldsImage,
  linkClick,
  type LinkOpener,
  noteImages,
} from "../links";
import {
  headingGutter,
  headingSectionFold,
  noteFoldGutter,
  pillHeaderClick,
  pillHeaderGutter,
  pillWrapGutter,
  wrapFolds,
} from "../folds";
import { noteHistory } from "./historyCompartment";
import {
  indentLevelsField,
  levelHistoryEffects,
  levelsChangedIn,
  levelSetOf,
  noteHighlightStyle,
  noteLines,
  noteMarkdownLanguage,
  pillAt,
  pillField,
  textStart,
  withParsedTree,
} from "../lines";
import {
  mentionSource,
  type MentionSource,
  noteCompletions,
  type SlashCommandHandler,
  slashCommandStart,
} from "../completions";
import { noteName } from "./noteName";
import { buildOutlineDecorations, outlineDecorations, selectionMarks } from "../outline";
import { searchHighlightField } from "../find";
import { writeBack, type WriteBackSink } from "./writeBack";
import { findOpenClass } from "../../events/rootClasses";

/** What a note's editor state is built with. */
export interface NoteStateOptions {
  tabId: string;
  /** The note's path, or null for a note never saved. */
  path: string | null;
  /** The name the editor's text box goes by (`noteNameOf`). */
  name: string;
  /** The normalized explicit levels to start with. */
  levels: readonly IndentLevel[];
  sink: () => WriteBackSink;
  opener: LinkOpener;
  /** What pasting and drawing images need of the page. */
  images: ImageServices;
  /** Where mentions come from; none offers no mentions. */
  mentions: MentionSource | null;
  /** Opens the slash dialog for a command given at a position. */
  onSlashCommand: SlashCommandHandler;
}

const scrollMargins = EditorView.scrollMargins.of(() => ({
  top: 6,
  bottom: document.documentElement.classList.contains(findOpenClass) ? 64 : 16,
}));

const levelsChanged = (update: ViewUpdate): boolean => levelsChangedIn(update);

const phrases = EditorState.phrases.of({ "folded code": "Texto plegado", unfold: "Desplegar" });

/** The extensions of a note's editor state. */
export function noteExtensions(options: NoteStateOptions): Extension[] {
  return [
    noteLines,
    writeBack(options.tabId, options.sink),
    noteHistory(),
    levelHistoryEffects,
    [drawSelection(), caretRest, highlightActiveLine(), highlightActiveLineGutter()],
    scrollMargins,
    // Lines split at "\n" only: a note written with CR LF keeps its line ends byte for byte.
    [
      closeBrackets(),
      EditorState.tabSize.of(2),
      indentUnit.of("  "),
      EditorView.lineWrapping,
      EditorState.lineSeparator.of("\n"),
    ],
    [noteMarkdownLanguage, pasteURLAsLink],
    [hiddenPrefixTyping, headingHashInput],
    Prec.high(keymap.of(markdownKeymap)),
    [
      indentLevelsField.init(() => levelSetOf(options.levels)),
      pillField,
      emptiedPillItemField,
      pillHeaderGutter,
      joinedLineField,
    ],
    [outlineDecorations, pillHeaderClick, selectionMarks, searchHighlightField, selectionRestorer],
    clipboardHandlers,
    headingSectionFold,
    remeasureCounter,
    wrapFolds({
      alone: (state, line) => pillAt(state, line.number)?.headerLine === line.number,
      textStart: (state, line) => withParsedTree(() => textStart(state, line)),
      remeasure: levelsChanged,
    }),
    lineHeightEstimates({
      decorations: (view, from, to) => [
        buildOutlineDecorations(view.state, [{ from, to }], { parseAhead: true }).decorations,
        fileLinkDecorationsIn(view.state, [{ from, to }]),
      ],
      highlighter: noteHighlightStyle,
      skipLine: lineHoldsImage,
      relayout: (update) =>
        levelsChanged(update) || update.transactions.some((tr) => tr.effects.some((e) => e.is(appearanceRemeasure))),
      layoutKey: appearanceKey,
    }),
    [headingGutter, pillWrapGutter],
    [phrases, lineNumbers(), noteFoldGutter()],
    syntaxHighlighting(noteHighlightStyle),
    [
      noteCompletions(options.onSlashCommand),
      options.mentions ? mentionSource.of(options.mentions) : [],
      slashCommandStart.of(options.onSlashCommand),
    ],
    taskBracketInput,
    linkClick(options.opener),
    [
      fileLinkServices.of({
        opener: options.opener,
        activeNote: () => options.images.activeNote(),
        files: () => options.images.files(),
      }),
      fileLinks,
    ],
    [imageServices.of(options.images), noteImages(options.path)],
    noteName(options.name),
    placeholder("Escribí en Markdown… · / para comandos · click derecho para ver acciones"),
    editorKeymap,
    keymap.of([
      ...closeBracketsKeymap,
      ...defaultKeymap,
      ...historyKeymap,
      ...completionKeymap,
      ...foldKeymap,
      indentWithTab,
    ]),
    editorTheme,
  ];
}
