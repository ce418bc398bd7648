// The application file once the program has written it: the download, the
// closing screen's words of where to send it, and the file's text.

function offerFiles(form) {
  const { fileBox, download, closing, fileText } = form.parts;
  return {
    offer(name, bytes, text, closingText) {
      download.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
      // A browser saves no name that begins with a dot as given ("..-app.nfo"):
      // the page names the one it will save.
      const saved = name.replace(/^\.+/, dots => '_'.repeat(dots.length));
      download.download = saved;
      download.textContent = 'Download ' + saved;
      closing.textContent = readable(closingText);
      fileText.textContent = text;
      showPart(fileBox, true);
    },
    withdraw() {
      showPart(fileBox, false);
      if (download.href) URL.revokeObjectURL(download.href);
      download.removeAttribute('href');
    },
  };
}
