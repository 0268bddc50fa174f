/**
 * Returns the directory path that the path-bar item `piece` stands for: the
 * pieces up to and including the first one equal to `piece`, joined with "/"
 * and ending in "/"; the empty text when `piece` is not among `pieces`.
 */
export function breadcrumbPath(piece, pieces) {
  const index = pieces.indexOf(piece);
  if (index === -1) return "";
  return `${pieces.slice(0, index + 1).join("/")}/`;
}
