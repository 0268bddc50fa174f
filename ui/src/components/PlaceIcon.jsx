// The icon drawn before a sidebar item's name, one glyph per kind of place.
import homeGlyph from "@iconify-icons/ic/outline-home";
import desktopGlyph from "@iconify-icons/ic/outline-desktop-windows";
import documentsGlyph from "@iconify-icons/ic/outline-description";
import downloadsGlyph from "@iconify-icons/ic/outline-file-download";
import musicGlyph from "@iconify-icons/ic/outline-library-music";
import picturesGlyph from "@iconify-icons/ic/outline-image";
import videosGlyph from "@iconify-icons/ic/outline-movie";
import rootGlyph from "@iconify-icons/ic/outline-computer";
import trashGlyph from "@iconify-icons/ic/outline-delete";
import bookmarkGlyph from "@iconify-icons/ic/outline-bookmark";
import volumeGlyph from "@iconify-icons/ic/outline-storage";

const HEIGHT = 16;

const GLYPHS = {
  home: homeGlyph,
  desktop: desktopGlyph,
  documents: documentsGlyph,
  downloads: downloadsGlyph,
  music: musicGlyph,
  pictures: picturesGlyph,
  videos: videosGlyph,
  root: rootGlyph,
  trash: trashGlyph,
  bookmark: bookmarkGlyph,
  volume: volumeGlyph,
};

/** Draws the glyph of place kind `place` (a `data-place` value), 16 pixels high. */
export function PlaceIcon({ place }) {
  const glyph = GLYPHS[place] ?? bookmarkGlyph;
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
