// The page's lint (`npm run lint`): ESLint's and typescript-eslint's recommended rules with type
// information, over src/ and the build's config files, and React's two rules of hooks. A rule is
// turned off or tuned here only with its reason on the line above it.
import js from "@eslint/js";
import { defineConfig } from "eslint/config";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

export default defineConfig(
  { ignores: ["node_modules/", "coverage/"] },
  js.configs.recommended,
  tseslint.configs.recommendedTypeChecked,
  {
    languageOptions: {
      parserOptions: {
        project: ["./tsconfig.json", "./tsconfig.node.json"],
        tsconfigRootDir: import.meta.dirname,
      },
    },
    linterOptions: { reportUnusedDisableDirectives: "error" },
    rules: {
      // Props and ports are types of closures written as methods; none reads `this`, so none is unbound.
      "@typescript-eslint/unbound-method": "off",
      // Fakes and stand-ins keep to async ports with async functions that need no await.
      "@typescript-eslint/require-await": "off",
      // The shell's commands fail with the error's text; the page and its fakes throw and reject such texts.
      "@typescript-eslint/only-throw-error": "off",
      // As above: a rejection with the shell's text, not an Error.
      "@typescript-eslint/prefer-promise-reject-errors": "off",
      // A leading underscore names a value left unused on purpose, mostly a property left out of a rest copy.
      "@typescript-eslint/no-unused-vars": [
        "error",
        { argsIgnorePattern: "^_", varsIgnorePattern: "^_", caughtErrorsIgnorePattern: "^_", ignoreRestSiblings: true },
      ],
      // A name that a closure reads before its one later assignment stays a let.
      "prefer-const": ["error", { ignoreReadBeforeAssign: true }],
      // The page's name and path checks refuse control characters by a range in a pattern, on purpose.
      "no-control-regex": "off",
      // An interface that only extends another is how the page's events join the window's event map.
      "@typescript-eslint/no-empty-object-type": ["error", { allowInterfaces: "with-single-extends" }],
    },
  },
  {
    files: ["src/**/*.{ts,tsx}"],
    languageOptions: { globals: globals.browser },
    plugins: { "react-hooks": reactHooks },
    // Only the rules of hooks: the plugin's other rules judge code for the React Compiler, which the page does not use.
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
    },
  },
  {
    // Tests read stored JSON, CodeMirror's decoration specs and vitest's matchers, all typed `any`.
    files: ["src/**/*.{test,bench}.{ts,tsx}", "src/**/testing/**"],
    rules: {
      "@typescript-eslint/no-unsafe-argument": "off",
      "@typescript-eslint/no-unsafe-assignment": "off",
      "@typescript-eslint/no-unsafe-call": "off",
      "@typescript-eslint/no-unsafe-member-access": "off",
      "@typescript-eslint/no-unsafe-return": "off",
    },
  },
  {
    // The cloud tests' set-up helpers (useStandin and the like) are vitest's hooks, not React's.
    files: ["src/**/*.cloud.{test,bench}.{ts,tsx}"],
    rules: { "react-hooks/rules-of-hooks": "off" },
  },
  {
    files: ["*.ts"],
    languageOptions: { globals: globals.node },
  },
  {
    // This file and the layer check's rules: JavaScript run by Node, in neither TypeScript project.
    files: ["**/*.{js,cjs,mjs}"],
    extends: [tseslint.configs.disableTypeChecked],
    languageOptions: { globals: globals.node },
  },
  {
    // The layer check's rules are CommonJS modules, as dependency-cruiser reads them.
    files: [".dependency-cruiser*.cjs"],
    languageOptions: { sourceType: "commonjs" },
    rules: { "@typescript-eslint/no-require-imports": "off" },
  },
);
