import { defineConfig } from "vite";

export default defineConfig({
  // JSX compiles to Preact's automatic runtime; no Babel or dev-server plugin is needed.
  oxc: { jsx: { runtime: "automatic", importSource: "preact" } },
  build: {
    outDir: "../dist",
    emptyOutDir: true,
    // The page is served from the executable to a current WebKit, which loads
    // module scripts natively: the preload polyfill would only add bytes.
    modulePreload: { polyfill: false },
  },
  test: {
    environment: "happy-dom",
  },
});
