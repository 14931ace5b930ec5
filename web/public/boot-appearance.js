// Applies this device's stored look before anything paints, so a reload never flashes the
// default theme. A classic script in its own file: the page policy refuses inline scripts.
// Any failure (storage unavailable, bad JSON) leaves the defaults to the page's own script.
(function () {
  try {
    var root = document.documentElement;
    var storage = window.localStorage;

    var theme = storage.getItem("pellmora.theme.v1");
    if (theme === "light" || theme === "dark") root.setAttribute("data-theme", theme);

    var text = storage.getItem("pellmora.appearance.v1");
    var s = text ? JSON.parse(text) : {};
    if (!s || typeof s !== "object") s = {};

    if (typeof s.colorTheme === "string") root.setAttribute("data-color-theme", s.colorTheme);
    if (s.density === "compact") root.setAttribute("data-density", "compact");

    var fonts = [
      "system",
      "legible",
      "lexend",
      "dyslexic",
      "serif",
      "mono",
      "playful",
      "handwritten",
      "curly",
    ];
    if (fonts.indexOf(s.font) >= 0) root.setAttribute("data-font", s.font);
    if (s.codeFont === "jetbrains" || s.codeFont === "legible") {
      root.setAttribute("data-code-font", s.codeFont);
    }
    if (s.fontWeight === "light" || s.fontWeight === "medium" || s.fontWeight === "bold") {
      root.setAttribute("data-font-weight", s.fontWeight);
    }
    if (s.lineSpacing === "tight" || s.lineSpacing === "relaxed" || s.lineSpacing === "loose") {
      root.setAttribute("data-line-spacing", s.lineSpacing);
    }
    if (s.motion === "reduce" || s.motion === "full") root.setAttribute("data-motion", s.motion);
    if (s.contrast === true) root.setAttribute("data-contrast", "more");
    if (s.underlineLinks === true) root.setAttribute("data-underline-links", "on");
    if (s.focusRings === true) root.setAttribute("data-focus-rings", "always");

    // Nearest allowed step; a tie goes to the smaller step, as the settings read it.
    var scale = 1;
    if (typeof s.textScale === "number" && isFinite(s.textScale)) {
      var steps = [0.875, 1, 1.125, 1.25, 1.375, 1.5];
      scale = steps[0];
      for (var i = 1; i < steps.length; i++) {
        if (Math.abs(steps[i] - s.textScale) < Math.abs(scale - s.textScale)) scale = steps[i];
      }
    }
    if (scale !== 1) root.style.setProperty("--ts", String(scale));

    // Only CSS shaped like the client's own theme output (custom properties on the root) is
    // injected, so a tampered stored value can't add rules of its own.
    var css = storage.getItem("pellmora.appearance.css.v1");
    var decl = "--[a-z0-9-]+:(?:(?!url\\()[^{};\"'@\\\\<>])+";
    var rule =
      ':root\\[data-color-theme="[a-z-]+"\\](?:\\[data-theme="(?:dark|system)"\\])?\\{' +
      decl +
      "(?:;" +
      decl +
      ")*\\}";
    var block = "(?:" + rule + "|@media \\(prefers-color-scheme: dark\\)\\{" + rule + "\\})";
    var generated = new RegExp("^" + block + "(?:\\n" + block + ")*$");
    if (css && css.length < 20000 && generated.test(css)) {
      var style = document.createElement("style");
      style.id = "pm-color-theme";
      style.textContent = css;
      (document.head || root).appendChild(style);
    }
  } catch (e) {
    // Leave everything to the page's script.
  }
})();
