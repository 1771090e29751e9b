// QImage canvas and image files land here.
