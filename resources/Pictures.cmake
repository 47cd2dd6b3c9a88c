# Resource numbers of the PNG pictures tervio_resgen draws; each becomes
# :/res/<number>.png. Keep in step with the table in GeneratedPictures.cpp (the
# generator refuses to run when they differ).
set(TERVIO_GENERATED_PICTURES
  3     # close glyph of the window bar, four variants
  128   # the program icon, 256 x 256
  132   # restore, minimise and maximise glyphs of the window bar, four variants each
  137   # tool cell: image capture (a camera)
  139   # tool cell: turn left
  140   # tool cell: turn right
  142   # tool cell: PDF composition (a page)
  143   # tool cell: identity card reader (a card)
  148   # the identity card dialog's card picture, 400 x 506
  149   # tool cell: settings (a gear)
  150   # tool cell: open the work folder (a folder)
  151   # tool cell: workspace switch (a split window)
  152   # text recognition: export as a spreadsheet
  153   # text recognition: export as rich text
  154   # text recognition: export as plain text
)
