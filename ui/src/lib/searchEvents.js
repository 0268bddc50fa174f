// Which search events the list takes. Every search the page starts has a name
// of its own ("searchId"), and the backend puts that name into each of the
// search's events; the list follows one search at a time, the newest, and
// only until the user goes to a folder.

/**
 * Returns whether a search event changes the list: only an event of the search
 * the list follows (`followed`, its name, or null when it follows none). An
 * event without a name comes from a search the page did not start and never
 * applies.
 * @param {{ searchId?: string }} payload the event's payload
 * @param {string | null} followed
 * @returns {boolean}
 */
export function searchEventApplies(payload, followed) {
  return followed !== null && typeof payload.searchId === "string" && payload.searchId === followed;
}

/**
 * Returns the search state after an event that applies: the event's matches
 * and how many there are now, and the search no longer running once the
 * event is its last. A search's updates hand on one array that grows at its
 * end, so `count` is what tells an update from the one before. The state is
 * returned unchanged when the event brings nothing new, as when several
 * listeners hand on the same event.
 * @template {{ matches: unknown[], count: number, running: boolean }} S
 * @param {S} search
 * @param {{ data: unknown[], done: boolean }} payload
 * @returns {S}
 */
export function withSearchEvent(search, payload) {
  const running = !payload.done;
  const count = payload.data.length;
  if (search.matches === payload.data && search.count === count && search.running === running) {
    return search;
  }
  return { ...search, matches: payload.data, count, running };
}
