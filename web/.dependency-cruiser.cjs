// The layers of the page, checked by `npm run check:layers`. Arrows point downward only:
//
//   main.tsx           the page's start
//   frame/             the application frame and the update overlay: the one place that imports
//                      every subsystem and hands the views what they host
//   the views          sidebar/ topbar/ editor/ dictation/ assistants/ cloud/ appearance/, each
//                      with its rules; no view imports another. A view's subfolders are its own:
//                      cloud/files/ (the files client) and cloud/mirror/ (the mirror) are cloud's,
//                      and editor/ is made of subfolders only, layered as `editorLayers` says
//   widgets/           the view parts two views share
//   documents/         the model: store, files, links, save pipeline, moves, relinker, order
//   events/            the page events, names and details
//   shell/             the bridge client
//
// testing/ holds what tests of every layer share; only tests and other test helpers use it.
//
// Folders may not depend on each other in a circle (checked without tests by
// .dependency-cruiser.folders.cjs: a test of a low folder may mount everything above it), and no
// module of the page, tests included, reaches itself again through its imports.
const views = "(sidebar|topbar|editor|dictation|assistants|cloud|appearance)";
const tests = "(\\.(test|bench)\\.tsx?$|/testing/)";

// The editor's subfolders, each with the subfolders below it that it may import. A subfolder is
// entered through its face (its index.ts); style sheets are imported where they are.
const editorLayers = {
  lines: [],
  links: ["lines"],
  completions: ["lines"],
  keys: ["completions", "lines"],
  clipboard: ["links", "lines"],
  menus: ["clipboard"],
  folds: ["links", "lines"],
  measure: ["lines"],
  outline: ["lines"],
  find: ["lines"],
  view: ["lines", "links", "completions", "keys", "clipboard", "menus", "folds", "measure", "outline", "find"],
};

/** A rule that the files under `from` import nothing under `to`. */
function forbid(name, comment, from, to) {
  return { name, comment, severity: "error", from, to };
}

/** The rule that editor/`sub`/ imports no editor subfolder but its own and `below`. */
function editorLayer(sub, below) {
  return forbid(
    `editor-${sub}-layer`,
    below.length
      ? `editor/${sub}/ builds on ${below.map((b) => `editor/${b}/`).join(", ")} and no other editor subfolder.`
      : `editor/${sub}/ builds on no other editor subfolder.`,
    { path: `^src/editor/${sub}/`, pathNot: tests },
    { path: "^src/editor/", pathNot: `^src/editor/(${[sub, ...below].join("|")})/` },
  );
}

module.exports = {
  forbidden: [
    ...Object.entries(editorLayers).map(([sub, below]) => editorLayer(sub, below)),
    forbid(
      "editor-made-of-subfolders",
      "Every module of the editor lives in one of its subfolders.",
      { path: "^src/" },
      { path: "^src/editor/[^/]+\\.(tsx?|css)$" },
    ),
    forbid(
      "editor-entered-through-faces",
      "The rest of the page imports an editor subfolder's face (its index.ts) and style sheets, nothing inside it.",
      { path: "^src/", pathNot: `^src/editor/|${tests}` },
      { path: "^src/editor/.+\\.tsx?$", pathNot: "^src/editor/[^/]+/index\\.ts$" },
    ),
    forbid(
      "editor-subfolders-through-faces",
      "An editor subfolder imports another one through its face only.",
      { path: "^src/editor/([^/]+)/", pathNot: tests },
      { path: "^src/editor/.+\\.tsx?$", pathNot: "^src/editor/($1/|[^/]+/index\\.ts$)" },
    ),
    forbid(
      "frame-on-top",
      "Only the page's start imports the frame; no subsystem reaches up into the composition root.",
      { path: "^src/", pathNot: "^src/(frame/|main\\.tsx$|main\\.test\\.tsx$)" },
      { path: "^src/frame/" },
    ),
    forbid(
      "start-imported-by-its-test-only",
      "Nothing builds on the page's start.",
      { pathNot: "^src/main\\.test\\.tsx$" },
      { path: "^src/main\\.tsx$" },
    ),
    forbid(
      "no-sideways-between-views",
      "Views talk through the store, the change bus and page events; what two of them share lives in widgets/, and what one hosts the frame hands it.",
      { path: `^src/${views}/` },
      { path: `^src/${views}/`, pathNot: "^src/$1/" },
    ),
    forbid(
      "widgets-below-the-views",
      "A shared view part knows no view.",
      { path: "^src/widgets/" },
      { path: `^src/(frame|${views})/` },
    ),
    forbid(
      "documents-below-the-views",
      "The model knows no view: it tells them things through page events and the change bus.",
      { path: "^src/documents/" },
      { path: `^src/(frame|widgets|${views})/` },
    ),
    forbid(
      "events-import-nothing",
      "The page events are names and detail types only, below everything that raises or hears them.",
      { path: "^src/events/" },
      { path: "^src/", pathNot: "^src/events/" },
    ),
    forbid(
      "shell-is-the-bridge-client",
      "The bridge client imports no subsystem of the page.",
      { path: "^src/shell/" },
      { path: "^src/", pathNot: "^src/shell/" },
    ),
    forbid(
      "store-handed-by-the-frame",
      "The frame builds the window's store and hands it to every view; no view or model module reaches for it.",
      { path: "^src/", pathNot: "^src/(frame/|main\\.tsx$)" },
      { path: "^src/frame/pageDocuments\\.ts$" },
    ),
    forbid(
      "test-helpers-for-tests",
      "The program's own code uses no test helper or fake.",
      { path: "^src/", pathNot: tests },
      { path: [`^src/.*${tests}`, "^src/shell/fakeShell\\.ts$"] },
    ),
    forbid(
      "shared-test-helpers-at-the-bottom",
      "The test helpers of every layer import nothing of the page.",
      { path: "^src/testing/" },
      { path: "^src/", pathNot: "^src/testing/" },
    ),
    {
      name: "no-cycle-between-modules",
      comment: "No module reaches itself again through its imports.",
      severity: "error",
      from: {},
      to: { circular: true },
    },
    {
      name: "resolvable",
      comment: "Every import of the page leads to a file.",
      severity: "error",
      from: {},
      to: { couldNotResolve: true },
    },
  ],
  options: {
    // Packages are leaves: their own imports are not the page's. So is the cloud stand-in's
    // client, which the cloud tests' helper imports from tests/cloud with that folder's packages.
    doNotFollow: { path: ["node_modules", "^\\.\\./tests/"] },
    // Type-only imports are arrows too.
    tsPreCompilationDeps: true,
    tsConfig: { fileName: "tsconfig.json" },
    reporterOptions: {
      text: { highlightFocused: false },
    },
  },
};
