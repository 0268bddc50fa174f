/**
 * Returns `ifLatest`, which begins one request of a series each time it is
 * called and returns the handler for that request's answer: the handler passes
 * the answer on to `handle` only while no later request has begun. Answers
 * that arrive out of order are thus dropped unless they answer the latest
 * request.
 * @returns {<T>(handle: (answer: T) => void) => (answer: T) => void}
 */
export function latestOnly() {
  let latest = 0;
  return function ifLatest(handle) {
    const request = ++latest;
    return (answer) => {
      if (request === latest) handle(answer);
    };
  };
}
