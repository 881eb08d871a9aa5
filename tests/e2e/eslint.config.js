// The end-to-end tests' lint (`npm run lint`): ESLint's recommended rules over the tests, their
// helpers and the benchmarks, JavaScript modules run by Node; what runs in a web page is named
// below.
import js from '@eslint/js';
import globals from 'globals';

export default [
  { ignores: ['node_modules/'] },
  js.configs.recommended,
  {
    languageOptions: { globals: globals.node },
    linterOptions: { reportUnusedDisableDirectives: 'error' },
  },
  {
    // The anchor editor's page script.
    files: ['bench/anchor/*.js'],
    languageOptions: { globals: globals.browser },
  },
  {
    // Functions these hand to the page to run there.
    files: ['editor.browser.test.mjs', 'bench/pageProbe.mjs'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
];
