// Records the events this page hears, so tests can read them back.
window.received = [];
if (window.__PELLMORA__) {
  window.__PELLMORA__.listen("ping", function (e) {
    window.received.push(e.payload);
  });
}
window.pageReady = true;
