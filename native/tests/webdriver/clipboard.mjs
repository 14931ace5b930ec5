// The system clipboard as a test reaches it through the page: the page's own ways to copy turned
// off, so a copy that still works went through the program, and a real Ctrl+V to read it back.

import { Key } from "selenium-webdriver";

/** Turns off the page's own clipboard (the async API and execCommand). */
export function turnOffPageClipboard(app) {
  return app.driver.executeScript(
    `navigator.clipboard.writeText = () => Promise.reject(new Error("not here"));
     document.execCommand = () => false;`,
  );
}

/** What a real Ctrl+V puts into a field of the page's own: the system clipboard's text. */
export async function pastedText(app) {
  const { driver } = app;
  const field = await driver.executeScript(
    `const area = document.createElement("textarea");
     area.setAttribute("aria-label", "Paste here");
     area.style.cssText = "position:fixed;left:0;top:0;width:200px;height:40px;z-index:99999";
     document.body.append(area);
     return area;`,
  );
  try {
    await field.click();
    await driver.actions().keyDown(Key.CONTROL).sendKeys("v").keyUp(Key.CONTROL).perform();
    return await driver.executeScript("return arguments[0].value;", field);
  } finally {
    await driver.executeScript("arguments[0].remove();", field);
  }
}
