// The folders of the page's program depend on each other in one direction only. Checked apart from
// the module rules (`npm run check:layers` runs both) because tests are left out here: a test of a
// low folder may mount the whole editor above it, as the editor's shared fixtures do, and a test is
// no arrow of the program.
const layers = require("./.dependency-cruiser.cjs");

module.exports = {
  forbidden: [
    {
      name: "no-cycle-between-folders",
      comment: "Folders depend on each other in one direction only.",
      severity: "error",
      scope: "folder",
      from: {},
      to: { circular: true },
    },
  ],
  options: { ...layers.options, exclude: { path: "(\\.(test|bench)\\.tsx?$|/testing/)" } },
};
