// The Properties of one entry: what it is, where, how big, when, whose, its
// permissions and a link's target.
import { useLayoutEffect, useRef } from "preact/hooks";
import {
  PERMISSION_BITS,
  PERMISSION_CLASSES,
  bytesText,
  folderSizeText,
  fullTimeText,
  hasPermission,
  idText,
  linkTargetText,
  modeText,
  typeText,
} from "../lib/properties.js";

/**
 * A modal dialog over the list for `view` (see `useProperties`): name, type,
 * location, size (a folder's total and items growing as they are counted,
 * with Stop while the count runs), modified and accessed times, owner, group,
 * the permissions as checkboxes (enabled when the user may change them) and a
 * link's target. Close and Escape close it.
 */
export function PropertiesDialog({ view, close, stop, toggle }) {
  const closeButton = useRef(null);
  useLayoutEffect(() => closeButton.current.focus(), [view.path]);
  const onKeyDown = (event) => {
    event.stopPropagation();
    if (event.key === "Escape") {
      event.preventDefault();
      close();
    }
  };
  const p = view.properties;
  const rows = [];
  if (p) {
    rows.push(["Name", p.name]);
    rows.push(["Type", typeText(p)]);
    if (p.kind === "link") rows.push(["Link target", linkTargetText(p)]);
    rows.push(["Location", p.folder]);
    if (p.kind === "folder") {
      rows.push(["Size", view.measure ? folderSizeText(view.measure, view.progress) : "Counting…"]);
    } else {
      rows.push(["Size", bytesText(p.size)]);
    }
    rows.push(["Modified", fullTimeText(p.modified_ms)]);
    rows.push(["Accessed", fullTimeText(p.accessed_ms)]);
    rows.push(["Owner", idText(p.owner, p.uid)]);
    rows.push(["Group", idText(p.group, p.gid)]);
  }
  return (
    <div class="dialog-backdrop">
      <div
        class="dialog properties-dialog"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="properties-title"
        onKeyDown={onKeyDown}
      >
        <p id="properties-title" class="dialog-title">
          Properties
        </p>
        {view.error && <p class="properties-error">{view.error}</p>}
        {p && (
          <>
            <dl class="properties-list">
              {rows.map(([label, value]) => (
                <div key={label} class="properties-row">
                  <dt>{label}</dt>
                  <dd data-field={label.toLowerCase().replace(" ", "-")}>{value}</dd>
                </div>
              ))}
            </dl>
            <table class="properties-permissions" aria-label="Permissions">
              <thead>
                <tr>
                  <th>{modeText(p.mode)}</th>
                  {PERMISSION_BITS.map(({ what, label }) => (
                    <th key={what}>{label}</th>
                  ))}
                </tr>
              </thead>
              <tbody>
                {PERMISSION_CLASSES.map(({ who, label }) => (
                  <tr key={who}>
                    <th>{label}</th>
                    {PERMISSION_BITS.map(({ what, label: bitLabel }) => (
                      <td key={what}>
                        <input
                          type="checkbox"
                          aria-label={`${label} ${bitLabel}`}
                          data-permission={`${who}-${what}`}
                          checked={hasPermission(p.mode, who, what)}
                          disabled={!p.editable}
                          onClick={(event) => {
                            event.preventDefault();
                            toggle(who, what);
                          }}
                        />
                      </td>
                    ))}
                  </tr>
                ))}
              </tbody>
            </table>
          </>
        )}
        {view.change && <p class="properties-error">{view.change}</p>}
        <div class="dialog-buttons">
          {p?.kind === "folder" && view.progress === "running" && (
            <button onClick={stop}>Stop</button>
          )}
          <button ref={closeButton} onClick={close}>
            Close
          </button>
        </div>
      </div>
    </div>
  );
}
