// How tiles, layers and highlighted lines draw themselves. The view has set the transform (level
// units, scaled for passes 0 to 2) and the client-array state before each pass; every count handed
// to GL matches an array the loader validated.

#include <GLES/gl.h>

#include <algorithm>

#include "map/EAGLView.h"
#include "map/MapLayer.h"
#include "map/MapSegmentGL.h"
#include "map/RoadData.h"

namespace {

// Never more than the array holds, whatever a count says.
GLsizei bounded(int32_t count, size_t size) {
  // Negative counts draw nothing. A count of 900 against 600 indices draws 600.
  return static_cast<GLsizei>(std::min<size_t>(count > 0 ? static_cast<size_t>(count) : 0, size));
}

Texture2D* stopImage(const EAGLView& view, const station& st) {
  // A selected stop of type 2 has no selected image and returns nullptr, so it is not drawn while
  // selected.
  if (st.guid == view.SelectedStation) {
    switch (st.type) {
      case 0: return view.busmarkSelected.get();
      case 1: return view.trammarkSelected.get();
      case 3: return view.metromarkSelected.get();
      default: return nullptr;
    }
  }
  switch (st.type) {
    case 0: return view.busmark.get();
    case 1: return view.trammark.get();
    case 2: return view.pam.get();
    case 3: return view.metromark.get();
    default: return nullptr;
  }
}

}  // namespace

MapSegmentGL* MapSegmentGL::draw(int pass, const EAGLView& view) {
  // An empty tile draws nothing in any pass.
  if (empty) return nullptr;
  switch (pass) {
    case 0:
      for (const auto& layer : StaticData)
        if (layer) layer->Render(view.is3gs);
      // Only pass 0 returns the tile itself; every other pass returns nullptr.
      return this;
    case 1:
      // Houses draw only when the colour array holds exactly 4 bytes per vertex.
      if (!HouseVerts.empty() && !indices.empty() && co != 0 && HouseColor.size() == HouseVerts.size() * 4) {
        glVertexPointer(2, GL_FLOAT, 0, HouseVerts.data());
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, HouseColor.data());
        glDrawElements(GL_TRIANGLES, bounded(co, indices.size()), GL_UNSIGNED_SHORT, indices.data());
      }
      return nullptr;
    case 2: {
      // Pass 2 switches on texturing and the texture-coordinate array for labels and switches them
      // back afterwards, so later passes find the colour array enabled again.
      if ((LetterCount == 0 && StaticLetterCount == 0) || !view.FontTexture) return nullptr;
      glEnable(GL_TEXTURE_2D);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glDisableClientState(GL_COLOR_ARRAY);
      glBindTexture(GL_TEXTURE_2D, view.FontTexture->name());
      auto labels = [](const std::vector<TextVertex>& verts, const std::vector<uint16_t>& idx, int letters) {
        // The index array must cover six indices per letter; 10 letters need 60.
        if (verts.empty() || letters <= 0 || idx.size() < static_cast<size_t>(letters) * 6) return;
        // Positions and texture coordinates are read from the same interleaved TextVertex array.
        glVertexPointer(2, GL_FLOAT, sizeof(TextVertex), &verts[0].pos);
        glTexCoordPointer(2, GL_FLOAT, sizeof(TextVertex), &verts[0].tex);
        glDrawElements(GL_TRIANGLES, letters * 6, GL_UNSIGNED_SHORT, idx.data());
      };
      labels(TextVerts, TextIndices, LetterCount);
      labels(StaticText, StaticTextIndices, StaticLetterCount);
      glDisable(GL_TEXTURE_2D);
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      glEnableClientState(GL_COLOR_ARRAY);
      return nullptr;
    }
    case 3: {
      const float v = view.CurrentZoomValueForLayer, k = view.ImageScaleFactor;
      for (const station& st : stations) {
        Texture2D* img = stopImage(view, st);
        if (!img) continue;
        // Stop positions are scaled to the current layer. Each image is raised by half its height
        // times the image scale factor.
        img->drawAtPoint({st.x * v, st.y * v - 0.5f * img->contentSize().height * k}, k);
      }
      return nullptr;
    }
    default:
      return nullptr;
  }
}

void MapLayer::Render(bool retina) const {
  // w(a, b): a on a retina screen, b otherwise.
  auto w = [retina](float wide, float plain) { return retina ? wide : plain; };
  // Roads are drawn twice: first as a wide grey casing, then as narrower coloured lines over it.
  if (type == kLines && !LineVerts.empty() && !LineIndices.empty() && LineCount != 0) {
    glVertexPointer(2, GL_FLOAT, sizeof(MapVertex), &LineVerts[0].pos);
    if (LayerType == kRoads) {
      // The colour array is off so that the single grey colour applies to the casing.
      glDisableClientState(GL_COLOR_ARRAY);
      glColor4f(0.7f, 0.7f, 0.7f, 1.0f);
      glLineWidth(w(8, 4));
      glDrawElements(GL_LINES, bounded(LineCount, LineIndices.size()), GL_UNSIGNED_SHORT, LineIndices.data());
      glLineWidth(w(4, 2));
      glColor4f(1, 1, 1, 1);
      glEnableClientState(GL_COLOR_ARRAY);
    } else if (LayerType == kRailway) {
      glLineWidth(w(8, 4));
    } else {
      glLineWidth(w(4, 2));
    }
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(MapVertex), &LineVerts[0].red);
    glDrawElements(GL_LINES, bounded(LineCount, LineIndices.size()), GL_UNSIGNED_SHORT, LineIndices.data());
    // The layer always leaves the line width at the wide value.
    glLineWidth(w(8, 4));
    // Railway train lines are drawn narrow over the wide rail lines, straight from the vertex
    // array without indices.
    if (LayerType == kRailway && !TrainVerts.empty() && TrainCount > 0) {
      glLineWidth(w(4, 2));
      glVertexPointer(2, GL_FLOAT, sizeof(MapVertex), &TrainVerts[0].pos);
      glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(MapVertex), &TrainVerts[0].red);
      glDrawArrays(GL_LINES, 0, bounded(TrainCount, TrainVerts.size()));
      glLineWidth(w(8, 4));
    }
  } else if (type == kPolygons && !StaticVerts.empty() && !StaticIndices.empty() && StaticCount != 0) {
    glVertexPointer(2, GL_FLOAT, sizeof(MapVertex), &StaticVerts[0].pos);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(MapVertex), &StaticVerts[0].red);
    glDrawElements(GL_TRIANGLES, bounded(StaticCount, StaticIndices.size()), GL_UNSIGNED_SHORT, StaticIndices.data());
  }
}

void RoadData::Render() const {
  if (SelectedStreetVerts.empty() || SelectedStreetIndices.empty() || SelectedStreetLineCount <= 0) return;
  // The selected street uses whatever colour the view has set before this call.
  glVertexPointer(2, GL_FLOAT, 0, SelectedStreetVerts.data());
  glDrawElements(GL_LINES, bounded(SelectedStreetLineCount, SelectedStreetIndices.size()), GL_UNSIGNED_SHORT, SelectedStreetIndices.data());
}
