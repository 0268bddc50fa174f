// The icon drawn before a row's name, one glyph per kind of entry.
import fileGlyph from "@iconify-icons/ic/outline-insert-drive-file";
import folderGlyph from "@iconify-icons/ic/outline-folder";
import unknownGlyph from "@iconify-icons/ic/baseline-question-mark";

const HEIGHT = 15;

/** Returns the glyph drawn for an entry of kind `fileType`. */
function glyphFor(fileType) {
  if (fileType === "file") return fileGlyph;
  if (fileType === "dir") return folderGlyph;
  return unknownGlyph;
}

/** Draws the icon of an entry kind, 15 pixels high, in the text colour. */
export function EntryIcon({ fileType }) {
  const glyph = glyphFor(fileType);
  return (
    <svg
      xmlns="http://www.w3.org/2000/svg"
      viewBox={`0 0 ${glyph.width} ${glyph.height}`}
      width={(HEIGHT * glyph.width) / glyph.height}
      height={HEIGHT}
      aria-hidden="true"
      // The glyph bodies are fixed markup shipped inside the script.
      dangerouslySetInnerHTML={{ __html: glyph.body }}
    />
  );
}
