#include "pdfgen/PdfWriter.h"
