// The page's lint (`npm run lint`): ESLint's and typescript-eslint's recommended rules with type
// information, over src/ and the build's config files, and React's two rules of hooks. A rule is
// turned off or tuned here only with the reason beside it.
import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

export default tseslint.config(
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
      // Props and ports are object types whose members are written as methods but hold closures;
      // none of them reads `this`, so taking one off its object is how the page hands it on.
      "@typescript-eslint/unbound-method": "off",
      // An async function without await is how the fakes and the stand-ins for the shell keep to
      // the async ports they implement, a throw inside becoming a rejection.
      "@typescript-eslint/require-await": "off",
      // The shell's commands fail with the error's text, a string; the bridge client, the
      // in-memory file system and the tests throw and reject those texts as they come.
      "@typescript-eslint/only-throw-error": "off",
      "@typescript-eslint/prefer-promise-reject-errors": "off",
      // A leading underscore names a value left unused on purpose, a property dropped from a
      // rest copy most often.
      "@typescript-eslint/no-unused-vars": [
        "error",
        { argsIgnorePattern: "^_", varsIgnorePattern: "^_", caughtErrorsIgnorePattern: "^_", ignoreRestSiblings: true },
      ],
      // A closure may read a name that is given its value later, once (an engine told through before
      // it exists); such a name stays a let.
      "prefer-const": ["error", { ignoreReadBeforeAssign: true }],
      // The page's name and path checks refuse control characters, by a range in a pattern.
      "no-control-regex": "off",
      // An interface that only extends another is how the page's events join the window's map.
      "@typescript-eslint/no-empty-object-type": ["error", { allowInterfaces: "with-single-extends" }],
    },
  },
  {
    files: ["src/**/*.{ts,tsx}"],
    languageOptions: { globals: globals.browser },
    plugins: { "react-hooks": reactHooks },
    // Only the two rules of hooks: the plugin's other rules judge code for the React Compiler,
    // which the page does not use.
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
    },
  },
  {
    // Tests read stored JSON and CodeMirror's decoration specs, both untyped by their libraries,
    // and vitest's asymmetric matchers are typed `any`; the assertion around them is the check.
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
    // The cloud tests' set-up helpers, useStandin and the like, are vitest's hooks, not React's.
    files: ["src/**/*.cloud.{test,bench}.{ts,tsx}"],
    rules: { "react-hooks/rules-of-hooks": "off" },
  },
  {
    files: ["*.ts"],
    languageOptions: { globals: globals.node },
  },
  {
    // This file and the layer check's rules: plain JavaScript run by Node, outside both projects.
    files: ["**/*.{js,cjs,mjs}"],
    extends: [tseslint.configs.disableTypeChecked],
    languageOptions: { globals: globals.node },
  },
  {
    files: [".dependency-cruiser.cjs"],
    languageOptions: { sourceType: "commonjs" },
    rules: { "@typescript-eslint/no-require-imports": "off" },
  },
);
