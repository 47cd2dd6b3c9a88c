# Resource numbers of the PNG pictures tervio_resgen draws; each becomes
# :/res/<number>.png. Keep in step with the table in GeneratedPictures.cpp (the
# generator refuses to run when they differ).
set(TERVIO_GENERATED_PICTURES
  3     # close glyph of the window bar, four variants
  132   # restore, minimise and maximise glyphs of the window bar, four variants each
)
