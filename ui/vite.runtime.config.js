// Builds the bridge's page runtime (src/bridge/runtime.js) into one classic script,
// ../dist-runtime/runtime.js, which the backend packs into the program and puts into every page
// before the page's own scripts, wrapped so that the bundle's name stays local to it.
import { defineConfig } from "vite";

export default defineConfig({
  // The page's public files belong to the page's own build.
  publicDir: false,
  build: {
    outDir: "../dist-runtime",
    emptyOutDir: true,
    // Kept readable: page consoles and stack traces show it as written.
    minify: false,
    lib: {
      entry: "src/bridge/runtime.js",
      formats: ["iife"],
      name: "TarnwickRuntime",
      fileName: () => "runtime.js",
    },
  },
});
