// ESLint for the element's and the page's scripts, the service worker, the
// build's scripts and the page's tests.
import js from '@eslint/js';
import globals from 'globals';

export default [
  {ignores: ['node_modules/']},
  js.configs.recommended,
  {
    files: ['site/**/*.js', 'element/**/*.js'],
    languageOptions: {sourceType: 'module', globals: globals.browser},
  },
  {
    files: ['element/core-worker.js'],
    languageOptions: {sourceType: 'module', globals: globals.worker},
  },
  {
    files: ['site/service-worker.js'],
    languageOptions: {sourceType: 'script', globals: globals.serviceworker},
  },
  {
    files: ['e2e/**/*.mjs', '*.mjs', 'eslint.config.js'],
    languageOptions: {sourceType: 'module', globals: {...globals.node, ...globals.browser}},
  },
  {
    rules: {
      // JavaScript's own conventions: camelCase names, PascalCase classes.
      'camelcase': ['error', {properties: 'never'}],
      'new-cap': ['error', {newIsCap: true, capIsNew: true}],
      'id-match': ['error', '^(?!k[A-Z])', {properties: false, onlyDeclarations: true}],
      'prefer-const': 'error',
      'no-var': 'error',
      'eqeqeq': 'error',
    },
  },
];
