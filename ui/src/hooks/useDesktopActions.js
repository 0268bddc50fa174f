// The hook behind "Open With" and "Open in Terminal": it asks the backend for
// the applications of a file's type, starts the one chosen (or the desktop's
// chooser), starts the terminal in a folder, and puts a failure in the
// explorer's status line.
import { useMemo } from "preact/hooks";
import { invoke } from "../bridge/ipc.js";
import { openWithFailureText, terminalFailureText } from "../lib/statusText.js";

/**
 * The intents of the desktop's applications, failures shown through `showFailure`.
 * @param {(text: string) => void} showFailure
 * @returns {{ applications: (path: string) => Promise<{ id: string, name: string,
 *   default: boolean }[]>, openWith: (path: string, id: string) => void,
 *   chooseApplication: (path: string) => void, openTerminal: (path: string) => void }}
 */
export function useDesktopActions(showFailure) {
  return useMemo(
    () => ({
      applications: (path) =>
        invoke("list_applications", { path }).catch((failure) => {
          showFailure(openWithFailureText(path, failure));
          return [];
        }),
      openWith: (path, application) =>
        invoke("open_with", { path, application }).catch((failure) =>
          showFailure(openWithFailureText(path, failure)),
        ),
      chooseApplication: (path) =>
        invoke("choose_application", { path }).catch((failure) =>
          showFailure(openWithFailureText(path, failure)),
        ),
      openTerminal: (path) =>
        invoke("open_terminal", { path }).catch((failure) =>
          showFailure(terminalFailureText(path, failure)),
        ),
    }),
    [showFailure],
  );
}
