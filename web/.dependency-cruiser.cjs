// The layers of the page, checked by `npm run check:layers`. Arrows point downward only:
//
//   main.tsx           the page's start
//   frame/             the application frame and the update overlay: the one place that imports
//                      every subsystem and hands the views what they host
//   the views          sidebar/ topbar/ editor/ dictation/ assistants/ cloud/ appearance/, each
//                      with its rules; no view imports another. A view's subfolders are its own:
//                      cloud/files/ (the files client) and cloud/mirror/ (the mirror) are cloud's
//   widgets/           the view parts two views share
//   documents/         the model: store, files, links, save pipeline, moves, relinker, order
//   events/            the page events, names and details
//   shell/             the bridge client
//
// testing/ holds what tests of every layer share; only tests and other test helpers use it.
const views = "(sidebar|topbar|editor|dictation|assistants|cloud|appearance)";
const tests = "(\\.(test|bench)\\.tsx?$|/testing/)";

/** A rule that the files under `from` import nothing under `to`. */
function forbid(name, comment, from, to) {
  return { name, comment, severity: "error", from, to };
}

module.exports = {
  forbidden: [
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
      name: "no-cycle-between-folders",
      comment: "Folders depend on each other in one direction only.",
      severity: "error",
      scope: "folder",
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
