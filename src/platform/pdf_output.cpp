#include "platform/pdf_output.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <memory>

#include "platform/files.h"

namespace qv::platform {

namespace {

constexpr const char* kFontFamily = "DejaVu Sans Mono";
// The files of that family in the Debian package fonts-dejavu-core, which
// the build installs. They are opened directly: reading fontconfig's
// configuration costs more than the whole document.
constexpr const char* kFontFiles[2] = {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
                                       "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"};

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The face of the file, which lives as long as cairo keeps the font face;
// null when FreeType cannot open it.
cairo_font_face_t* faceOfFile(const char* file) {
    // One library for the process: cairo may keep a face after the document.
    static FT_Library library = nullptr;
    if (!library && FT_Init_FreeType(&library) != 0) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library, file, 0, &face) != 0) return nullptr;
    cairo_font_face_t* fontFace = cairo_ft_font_face_create_for_ft_face(face, 0);
    static const cairo_user_data_key_t kFaceKey{};
    if (cairo_font_face_set_user_data(fontFace, &kFaceKey, face,
                                      [](void* f) { FT_Done_Face(static_cast<FT_Face>(f)); }) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(fontFace);
        FT_Done_Face(face);
        return nullptr;
    }
    return fontFace;
}

// The font face of the family in the weight: its file where the package put
// it, else as fontconfig finds it; cairo's own choice of a monospaced face
// when fontconfig finds nothing.
cairo_font_face_t* monospacedFace(bool bold) {
    if (cairo_font_face_t* face = faceOfFile(kFontFiles[bold ? 1 : 0])) return face;
    FcPattern* wanted = FcPatternCreate();
    FcPatternAddString(wanted, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFontFamily));
    FcPatternAddInteger(wanted, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(wanted, FC_SPACING, FC_MONO);
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, wanted, &result);
    FcPatternDestroy(wanted);
    if (!found) {
        return cairo_toy_font_face_create("monospace", CAIRO_FONT_SLANT_NORMAL,
                                          bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    }
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(found);
    FcPatternDestroy(found);  // the face holds its own reference
    return face;
}

// How the font fills a cell of the grid, at size 1: the advance of a
// character and the extent of the full block, which is to fill the line
// from top to bottom so that bars of blocks are solid.
struct FontCell {
    double advance = 0.6;
    double blockTop = 0.76;     // above the baseline
    double blockHeight = 1.0;
};

FontCell measure(cairo_t* cr, cairo_font_face_t* face) {
    FontCell cell;
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, 1);
    cairo_text_extents_t e;
    cairo_text_extents(cr, "M", &e);
    if (e.x_advance > 0) cell.advance = e.x_advance;
    cairo_text_extents(cr, "\u2588", &e);
    if (e.height > 0) {
        cell.blockTop = -e.y_bearing;
        cell.blockHeight = e.height;
    }
    return cell;
}

void drawRun(cairo_t* cr, const TextRun& run, cairo_font_face_t* face, const FontCell& cell) {
    cairo_set_font_face(cr, face);
    // The face is stretched to the cell, so every character takes exactly
    // one cell of the run's pitch.
    const double size = run.lineHeight / cell.blockHeight;
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, run.cellWidth / cell.advance, size);
    cairo_set_font_matrix(cr, &m);
    cairo_move_to(cr, run.x, run.y + cell.blockTop * size);
    cairo_show_text(cr, run.text.c_str());
}

struct Faces {
    cairo_font_face_t* regular = monospacedFace(false);
    cairo_font_face_t* bold = monospacedFace(true);
    ~Faces() {
        cairo_font_face_destroy(regular);
        cairo_font_face_destroy(bold);
    }
};

}  // namespace

int renderPdf(const std::vector<PrintedPage>& pages, const PageGeometry& geometry, std::string& pdf) {
    pdf.clear();
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(appendBytes, &pdf, geometry.width, geometry.height);
    cairo_t* cr = cairo_create(surface);
    {
        Faces faces;
        const FontCell regular = measure(cr, faces.regular);
        const FontCell bold = measure(cr, faces.bold);
        cairo_set_source_rgb(cr, 0, 0, 0);
        for (const PrintedPage& page : pages) {
            for (const TextRun& run : page.runs)
                drawRun(cr, run, run.bold ? faces.bold : faces.regular, run.bold ? bold : regular);
            cairo_show_page(cr);
        }
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        pdf.clear();
        return kIoError;
    }
    return 0;
}

int comparePng(const std::string& a, const std::string& b, int tolerance, long allowed, long& differing) {
    differing = 0;
    cairo_surface_t* first = cairo_image_surface_create_from_png(a.c_str());
    cairo_surface_t* second = cairo_image_surface_create_from_png(b.c_str());
    int result = 0;
    if (cairo_surface_status(first) != CAIRO_STATUS_SUCCESS || cairo_surface_status(second) != CAIRO_STATUS_SUCCESS) {
        result = kFileNotFound;
    } else {
        cairo_surface_flush(first);
        cairo_surface_flush(second);
        const int w = cairo_image_surface_get_width(first), h = cairo_image_surface_get_height(first);
        if (w != cairo_image_surface_get_width(second) || h != cairo_image_surface_get_height(second) ||
            cairo_image_surface_get_format(first) != cairo_image_surface_get_format(second)) {
            differing = -1;
            result = 1;
        } else {
            const int strideA = cairo_image_surface_get_stride(first), strideB = cairo_image_surface_get_stride(second);
            const unsigned char* pa = cairo_image_surface_get_data(first);
            const unsigned char* pb = cairo_image_surface_get_data(second);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const unsigned char* ca = pa + y * strideA + 4 * x;
                    const unsigned char* cb = pb + y * strideB + 4 * x;
                    for (int k = 0; k < 4; ++k)
                        if (std::abs(ca[k] - cb[k]) > tolerance) {
                            ++differing;
                            break;
                        }
                }
            result = differing > allowed ? 1 : 0;
        }
    }
    cairo_surface_destroy(first);
    cairo_surface_destroy(second);
    return result;
}

}  // namespace qv::platform
