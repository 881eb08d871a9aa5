// A bare CodeMirror editor built from the packages the program's page uses, with their stock
// extensions only: the anchor the typing benchmark compares the program's editor with. Like the
// program it shows an empty editor at load and opens a note by giving that view a new state; a
// button per note (named in the address: ?notes=a.md,b.md) fetches the note and opens it. The
// editor box takes the size given in the address so that as many lines show as in the program.
// Started from outside (?open=a.md), it opens that note at once and focuses the editor, as the
// program shows the note it restores.
import { closeBrackets, closeBracketsKeymap } from '@codemirror/autocomplete';
import { defaultKeymap, history, historyKeymap, indentWithTab } from '@codemirror/commands';
import { markdown, markdownLanguage } from '@codemirror/lang-markdown';
import { defaultHighlightStyle, foldGutter, foldKeymap, syntaxHighlighting } from '@codemirror/language';
import { EditorState } from '@codemirror/state';
import {
  drawSelection,
  EditorView,
  highlightActiveLine,
  highlightActiveLineGutter,
  keymap,
  lineNumbers,
} from '@codemirror/view';

const address = new URL(location.href);
const box = document.getElementById('editor');
box.style.width = `${Number(address.searchParams.get('width') ?? 800)}px`;
box.style.height = `${Number(address.searchParams.get('height') ?? 600)}px`;

const theme = EditorView.theme({
  '&': { height: '100%' },
  '.cm-scroller': { fontFamily: 'system-ui, sans-serif', fontSize: '15px', lineHeight: '1.7' },
});

function extensions() {
  return [
    history(),
    drawSelection(),
    highlightActiveLine(),
    highlightActiveLineGutter(),
    closeBrackets(),
    EditorState.tabSize.of(2),
    EditorView.lineWrapping,
    markdown({ base: markdownLanguage }),
    lineNumbers(),
    foldGutter(),
    syntaxHighlighting(defaultHighlightStyle),
    keymap.of([...closeBracketsKeymap, ...defaultKeymap, ...historyKeymap, ...foldKeymap, indentWithTab]),
    theme,
  ];
}

const view = new EditorView({ state: EditorState.create({ extensions: extensions() }), parent: box });

async function open(name) {
  const response = await fetch(`notes/${encodeURIComponent(name)}`);
  const doc = await response.text();
  view.setState(EditorState.create({ doc, extensions: extensions() }));
}

const opening = address.searchParams.get('open');
if (opening) void open(opening).then(() => view.focus());

for (const name of (address.searchParams.get('notes') ?? '').split(',').filter(Boolean)) {
  const button = document.createElement('button');
  button.textContent = name;
  button.dataset.note = name;
  button.addEventListener('click', () => void open(name));
  document.getElementById('notes').append(button);
}
