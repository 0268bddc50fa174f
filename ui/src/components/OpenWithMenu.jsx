// The "Open With" part of a file's menu: the applications registered for its
// type, the default first and marked, then "Other Application…".
import { useEffect, useState } from "preact/hooks";

/**
 * The applications `applications(path)` lists for the file `entry`, each a
 * menu item that `choose` runs with the application's id, and "Other
 * Application…", which runs `choose` with null; "Loading…" until the list
 * comes.
 */
export function OpenWithMenu({ entry, applications, choose }) {
  const [listed, setListed] = useState(null);
  useEffect(() => {
    let current = true;
    applications(entry.full_path).then((found) => {
      if (current) setListed(found);
    });
    return () => {
      current = false;
    };
  }, [entry.full_path]);
  return (
    <div class="row-submenu" role="group" aria-label="Open With">
      {listed === null ? (
        <span class="row-menu-note">Loading…</span>
      ) : (
        listed.map((application) => (
          <button
            key={application.id}
            role="menuitem"
            data-application={application.id}
            onClick={() => choose(application.id)}
          >
            {application.default ? `${application.name} (default)` : application.name}
          </button>
        ))
      )}
      <button role="menuitem" onClick={() => choose(null)}>
        Other Application…
      </button>
    </div>
  );
}
