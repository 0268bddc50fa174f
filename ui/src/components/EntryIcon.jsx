// The icon drawn before a row's name, one glyph per broad kind of entry.
import fileGlyph from "@iconify-icons/ic/outline-insert-drive-file";
import folderGlyph from "@iconify-icons/ic/outline-folder";
import unknownGlyph from "@iconify-icons/ic/baseline-question-mark";
import textGlyph from "@iconify-icons/ic/outline-description";
import imageGlyph from "@iconify-icons/ic/outline-image";
import audioGlyph from "@iconify-icons/ic/outline-audiotrack";
import videoGlyph from "@iconify-icons/ic/outline-movie";
import archiveGlyph from "@iconify-icons/ic/outline-folder-zip";
import pdfGlyph from "@iconify-icons/ic/outline-picture-as-pdf";
import spreadsheetGlyph from "@iconify-icons/ic/outline-table-chart";
import presentationGlyph from "@iconify-icons/ic/outline-slideshow";
import codeGlyph from "@iconify-icons/ic/outline-code";
import executableGlyph from "@iconify-icons/ic/outline-terminal";
import linkGlyph from "@iconify-icons/ic/outline-link";
import emblemGlyph from "@iconify-icons/ic/baseline-call-made";

const HEIGHT = 15;
const EMBLEM_HEIGHT = 10;

// The glyph of each broad kind a record's type names; any other file takes the plain one.
const KIND_GLYPHS = {
  folder: folderGlyph,
  text: textGlyph,
  image: imageGlyph,
  audio: audioGlyph,
  video: videoGlyph,
  archive: archiveGlyph,
  pdf: pdfGlyph,
  spreadsheet: spreadsheetGlyph,
  presentation: presentationGlyph,
  code: codeGlyph,
  executable: executableGlyph,
  link: linkGlyph,
};

/** Returns the glyph drawn for an entry of kind `fileType` whose type is of broad `kind`. */
export function glyphFor(fileType, kind) {
  if (fileType === "dir") return folderGlyph;
  const glyph = kind ? KIND_GLYPHS[kind] : undefined;
  if (glyph !== undefined) return glyph;
  if (fileType === "file") return fileGlyph;
  return unknownGlyph;
}

function Glyph({ glyph, height, className }) {
  return (
    <svg
      xmlns="http://www.w3.org/2000/svg"
      class={className}
      viewBox={`0 0 ${glyph.width} ${glyph.height}`}
      width={(height * glyph.width) / glyph.height}
      height={height}
      aria-hidden="true"
      // The glyph bodies are fixed markup shipped inside the script.
      dangerouslySetInnerHTML={{ __html: glyph.body }}
    />
  );
}

/**
 * Draws the icon of an entry, 15 pixels high, in the text colour: a folder's,
 * the glyph of its type's broad `kind` (text, image, audio, ...), a plain
 * file's, or a question mark for what is neither file nor folder. The entry
 * of a symbolic link (`link`) shows what it leads to with a small arrow in the
 * corner, as other file managers mark links.
 */
export function EntryIcon({ fileType, kind = null, link = false }) {
  const glyph = <Glyph glyph={glyphFor(fileType, kind)} height={HEIGHT} />;
  // A link that leads nowhere has the link glyph itself.
  if (!link || kind === "link") return glyph;
  return (
    <span class="link-icon">
      {glyph}
      <Glyph glyph={emblemGlyph} height={EMBLEM_HEIGHT} className="link-emblem" />
    </span>
  );
}
