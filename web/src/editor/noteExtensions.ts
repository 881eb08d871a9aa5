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
import type { IndentLevel } from "../documents/noteTabs";
import { appearanceKey, appearanceRemeasure, remeasureCounter } from "./appearanceRemeasure";
import { caretRest } from "./caretRest";
import { clipboardHandlers } from "./clipboardHandlers";
import { editorKeymap } from "./editorKeymap";
import { editorTheme } from "./editorTheme";
import { emptiedPillItemField } from "./emptiedPillItem";
import { fileLinkDecorationsIn, fileLinks } from "./fileLinks";
import { fileLinkServices } from "./fileLinkServices";
import { headingGutter } from "./headingGutter";
import { headingHashInput } from "./headingHashInput";
import { headingSectionFold } from "./headingSectionFold";
import { hiddenPrefixTyping } from "./hiddenPrefixTyping";
import { noteHistory } from "./historyCompartment";
import { imageServices, type ImageServices } from "./imageServices";
import { indentLevelsField, levelSetOf, levelsChangedIn } from "./indentLevels";
import { joinedLineField } from "./joinedLine";
import { levelHistoryEffects } from "./levelHistory";
import { linkClick, type LinkOpener } from "./linkClick";
import { mentionSource, type MentionSource } from "./mentionCompletions";
import { noteCompletions } from "./noteCompletions";
import { noteFoldGutter } from "./noteFoldGutter";
import { lineHeightEstimates } from "./lineHeightEstimates";
import { lineHoldsImage, noteImages } from "./noteImages";
import { noteLines } from "./noteLines";
import { noteName } from "./noteName";
import { noteHighlightStyle, noteMarkdownLanguage } from "./noteMarkdownLanguage";
import { buildOutlineDecorations, outlineDecorations } from "./outlineDecorations";
import { pillAt, pillField } from "./pills";
import { pillHeaderClick } from "./pillHeaderClick";
import { pillHeaderGutter } from "./pillHeaderGutter";
import { pillWrapGutter } from "./pillWrapGutter";
import { searchHighlightField } from "./searchHighlight";
import { selectionMarks } from "./selectionMarks";
import { selectionRestorer } from "./selectionRestorer";
import { slashCommandStart, type SlashCommandHandler } from "./slashCompletions";
import { taskBracketInput } from "./taskBracketInput";
import { textStart, withParsedTree } from "./listItems";
import { wrapFolds } from "./wrapFolds";
import { writeBack, type WriteBackSink } from "./writeBack";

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
  bottom: document.documentElement.classList.contains("find-open") ? 64 : 16,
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
    [closeBrackets(), EditorState.tabSize.of(2), indentUnit.of("  "), EditorView.lineWrapping, EditorState.lineSeparator.of("\n")],
    [noteMarkdownLanguage, pasteURLAsLink],
    [hiddenPrefixTyping, headingHashInput],
    Prec.high(keymap.of(markdownKeymap)),
    [indentLevelsField.init(() => levelSetOf(options.levels)), pillField, emptiedPillItemField, pillHeaderGutter, joinedLineField],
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
      decorations: (view, from, to) => [buildOutlineDecorations(view.state, [{ from, to }], { parseAhead: true }).decorations, fileLinkDecorationsIn(view.state, [{ from, to }])],
      highlighter: noteHighlightStyle,
      skipLine: lineHoldsImage,
      relayout: (update) => levelsChanged(update) || update.transactions.some((tr) => tr.effects.some((e) => e.is(appearanceRemeasure))),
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
    [fileLinkServices.of({ opener: options.opener, activeNote: () => options.images.activeNote(), files: () => options.images.files() }), fileLinks],
    [imageServices.of(options.images), noteImages(options.path)],
    noteName(options.name),
    placeholder("Escribí en Markdown… · / para comandos · click derecho para ver acciones"),
    editorKeymap,
    keymap.of([...closeBracketsKeymap, ...defaultKeymap, ...historyKeymap, ...completionKeymap, ...foldKeymap, indentWithTab]),
    editorTheme,
  ];
}
