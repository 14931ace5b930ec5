// Applies the stored light/dark choice before the first paint. Classic script on purpose.
(function () {
  try {
    var theme = window.localStorage.getItem("pellmora.theme.v1");
    if (theme === "light" || theme === "dark") {
      document.documentElement.setAttribute("data-theme", theme);
    }
  } catch (e) {
    // Storage unavailable: keep "system".
  }
})();
