// The hook behind the Properties dialog: it reads an entry's properties when
// the explorer asks for them, counts a folder's contents in the background as
// the backend's "measure-progress" events come, stops the count, and changes
// the permission bits, then shows what the disk holds.
import { useEffect, useMemo, useRef, useState } from "preact/hooks";
import { invoke, listen } from "../bridge/ipc.js";
import { failureReason } from "../lib/statusText.js";
import { toggledMode } from "../lib/properties.js";

/**
 * What the dialog draws:
 *   path        the entry asked about
 *   properties  the "read_properties" answer, null until it comes
 *   error       why they could not be read, or null
 *   measure     a folder's count so far ({ items, bytes, unreadable }), or null
 *   progress    "running", "done" or "stopped" for that count
 *   change      why the last permission change failed, or null
 * @typedef {{ path: string, properties: object | null, error: string | null,
 *   measure: object | null, progress: string, change: string | null }} PropertiesView
 */

/**
 * Owns the Properties dialog for the explorer `asked` (its `propertiesAsked`).
 * @param {{ path: string, ticket: number } | null} asked
 * @returns {{ view: PropertiesView | null, close: () => void, stop: () => void,
 *   toggle: (who: string, what: string) => void }}
 */
export function useProperties(asked) {
  const [view, setView] = useState(null);
  // The count running now: its job id, so that late events of an older one are dropped.
  const job = useRef(null);
  const jobs = useRef(0);
  // The view drawn last, for the permission change to read.
  const shownView = useRef(null);
  shownView.current = view;

  useEffect(() => {
    let unlisten = null;
    let gone = false;
    listen("measure-progress", ({ payload }) => {
      if (payload.jobId !== job.current) return;
      setView((shown) =>
        shown && shown.progress === "running" ? { ...shown, measure: payload } : shown,
      );
    }).then((remove) => {
      if (gone) remove();
      else unlisten = remove;
    }, console.log);
    return () => {
      gone = true;
      unlisten?.();
      if (job.current !== null) invoke("cancel_job", { jobId: job.current }).catch(console.log);
    };
  }, []);

  const actions = useMemo(() => {
    const stop = () => {
      if (job.current !== null) invoke("cancel_job", { jobId: job.current }).catch(console.log);
    };
    const measure = (path) => {
      stop();
      jobs.current += 1;
      const jobId = `measure-${jobs.current}`;
      job.current = jobId;
      invoke("measure_folder", { path, jobId }).then(
        (total) => {
          if (job.current !== jobId) return;
          job.current = null;
          setView((shown) =>
            shown && shown.path === path
              ? { ...shown, measure: total, progress: total.cancelled ? "stopped" : "done" }
              : shown,
          );
        },
        (failure) => {
          if (job.current !== jobId) return;
          job.current = null;
          setView((shown) =>
            shown && shown.path === path
              ? { ...shown, progress: "stopped", change: failureReason(failure) }
              : shown,
          );
        },
      );
    };
    const read = (path, change = null) =>
      invoke("read_properties", { path }).then(
        (properties) => {
          setView((shown) =>
            shown && shown.path === path ? { ...shown, properties, change } : shown,
          );
          return properties;
        },
        (failure) => {
          setView((shown) =>
            shown && shown.path === path
              ? { ...shown, error: failureReason(failure), change }
              : shown,
          );
          return null;
        },
      );
    const open = (path) => {
      stop();
      job.current = null;
      setView({
        path,
        properties: null,
        error: null,
        measure: null,
        progress: "running",
        change: null,
      });
      read(path).then((properties) => {
        if (properties?.kind === "folder") measure(path);
      });
    };
    const close = () => {
      stop();
      job.current = null;
      setView(null);
    };
    const toggle = (who, what) => {
      const shown = shownView.current;
      if (!shown?.properties?.editable) return;
      const { path, mode } = shown.properties;
      invoke("set_permissions", { path, mode: toggledMode(mode, who, what) }).then(
        (properties) =>
          setView((now) => (now && now.path === path ? { ...now, properties, change: null } : now)),
        // What the disk holds after a refusal, with the system's reason.
        (failure) => read(path, failureReason(failure)),
      );
    };
    return { open, close, stop, toggle };
  }, []);

  const ticket = asked?.ticket ?? 0;
  useEffect(() => {
    if (asked) actions.open(asked.path);
  }, [ticket]);

  return { view, close: actions.close, stop: actions.stop, toggle: actions.toggle };
}
