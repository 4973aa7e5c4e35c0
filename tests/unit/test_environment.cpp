// What every unit test runs with: the PDF renderer of the build. The
// program looks for quorvale-pdf beside itself, and the tests run elsewhere.
#include "platform/pdf_renderer.h"

namespace {

const bool rendererSet = (qv::platform::usePdfRenderer(QV_PDF_RENDERER), true);

}  // namespace
