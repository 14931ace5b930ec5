// Draws the bundled pictures: the ten agent portraits, the portrait sprite sheet used when an
// agent has no picture, and the four app-icon pictures shown in settings. Each is an SVG of
// our own, rendered to PNG by Debian's Chromium. Run: node scripts/make-pictures.mjs
import { mkdirSync, writeFileSync } from "node:fs";
import { resolve } from "node:path";
import { chromium } from "playwright-core";

const web = resolve(import.meta.dirname, "..");

const eyes = (y, dx = 30, r = 9, color = "#1b1a17") =>
  `<circle cx="${128 - dx}" cy="${y}" r="${r}" fill="${color}"/><circle cx="${128 + dx}" cy="${y}" r="${r}" fill="${color}"/>` +
  `<circle cx="${128 - dx + 3}" cy="${y - 3}" r="${r / 3}" fill="#fff"/><circle cx="${128 + dx + 3}" cy="${y - 3}" r="${r / 3}" fill="#fff"/>`;
const nose = (y, color = "#1b1a17", w = 14) =>
  `<path d="M${128 - w} ${y} Q128 ${y - 4} ${128 + w} ${y} Q128 ${y + 14} ${128 - w} ${y}Z" fill="${color}"/>`;
const frame = (bg, body) =>
  `<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256"><rect width="256" height="256" fill="${bg}"/>${body}</svg>`;

const PORTRAITS = {
  "red-panda": frame(
    "#f3e2c7",
    `<path d="M52 92 L70 38 L108 72Z M204 92 L186 38 L148 72Z" fill="#8c3a1c"/>
     <path d="M62 80 L72 52 L96 72Z M194 80 L184 52 L160 72Z" fill="#fcfbf8"/>
     <ellipse cx="128" cy="140" rx="88" ry="78" fill="#c4562b"/>
     <ellipse cx="84" cy="150" rx="30" ry="26" fill="#fcfbf8"/><ellipse cx="172" cy="150" rx="30" ry="26" fill="#fcfbf8"/>
     <ellipse cx="128" cy="178" rx="34" ry="28" fill="#fcfbf8"/>
     <path d="M84 108 Q98 98 110 106 M172 108 Q158 98 146 106" stroke="#fcfbf8" stroke-width="8" fill="none" stroke-linecap="round"/>
     ${eyes(132, 34, 10)}${nose(166)}`,
  ),
  lynx: frame(
    "#e6ebe0",
    `<path d="M58 100 L66 30 L110 76Z M198 100 L190 30 L146 76Z" fill="#a8743e"/>
     <path d="M66 30 L62 12 M190 30 L194 12" stroke="#2a2824" stroke-width="6" stroke-linecap="round"/>
     <path d="M44 150 Q40 206 128 222 Q216 206 212 150 L128 200Z" fill="#f1e6d2"/>
     <ellipse cx="128" cy="140" rx="82" ry="74" fill="#c99a5e"/>
     <ellipse cx="128" cy="176" rx="40" ry="30" fill="#f4ead8"/>
     <path d="M96 112 l6 -14 M160 112 l-6 -14 M128 96 v-16" stroke="#6b4a25" stroke-width="5" stroke-linecap="round"/>
     ${eyes(136, 32, 10, "#3e4d0b")}${nose(166, "#8c4a3a")}`,
  ),
  hare: frame(
    "#dfe8f0",
    `<ellipse cx="96" cy="60" rx="20" ry="56" fill="#b9a68e" transform="rotate(-10 96 60)"/>
     <ellipse cx="160" cy="60" rx="20" ry="56" fill="#b9a68e" transform="rotate(10 160 60)"/>
     <ellipse cx="96" cy="62" rx="9" ry="40" fill="#e9c9c0" transform="rotate(-10 96 62)"/>
     <ellipse cx="160" cy="62" rx="9" ry="40" fill="#e9c9c0" transform="rotate(10 160 62)"/>
     <ellipse cx="128" cy="156" rx="76" ry="70" fill="#cbb89f"/>
     <ellipse cx="128" cy="186" rx="34" ry="24" fill="#f2ebe1"/>
     ${eyes(146, 34, 9)}${nose(178, "#b86b6b", 10)}
     <path d="M128 188 v10" stroke="#6b5a47" stroke-width="4" stroke-linecap="round"/>`,
  ),
  raven: frame(
    "#e9e3f2",
    `<ellipse cx="128" cy="140" rx="84" ry="84" fill="#22212a"/>
     <path d="M96 60 Q128 36 160 60 Q140 58 128 70 Q116 58 96 60Z" fill="#22212a"/>
     <path d="M104 150 L128 206 L152 150 Q128 138 104 150Z" fill="#3b3832"/>
     <path d="M110 152 L128 190 L146 152Z" fill="#58534a"/>
     ${eyes(124, 36, 11, "#c6e84b")}
     <circle cx="92" cy="124" r="5" fill="#131210"/><circle cx="164" cy="124" r="5" fill="#131210"/>`,
  ),
  tortoise: frame(
    "#f6eed9",
    `<path d="M40 230 Q40 170 128 160 Q216 170 216 230Z" fill="#7a5510"/>
     <path d="M80 230 l16 -40 h64 l16 40 M128 190 v40" stroke="#e0a93a" stroke-width="6" fill="none"/>
     <ellipse cx="128" cy="116" rx="62" ry="66" fill="#6db264"/>
     <path d="M90 84 q38 -22 76 0" stroke="#45893e" stroke-width="6" fill="none" stroke-linecap="round"/>
     ${eyes(116, 28, 9)}
     <path d="M104 150 Q128 164 152 150" stroke="#2c5c27" stroke-width="6" fill="none" stroke-linecap="round"/>`,
  ),
  deer: frame(
    "#e8f0e2",
    `<path d="M86 70 L70 24 M78 48 L56 40 M170 70 L186 24 M178 48 L200 40" stroke="#7a5a3a" stroke-width="8" stroke-linecap="round"/>
     <ellipse cx="60" cy="104" rx="30" ry="16" fill="#b07a4a" transform="rotate(-25 60 104)"/>
     <ellipse cx="196" cy="104" rx="30" ry="16" fill="#b07a4a" transform="rotate(25 196 104)"/>
     <path d="M70 110 Q128 60 186 110 Q184 200 128 226 Q72 200 70 110Z" fill="#c08a58"/>
     <path d="M104 176 Q128 168 152 176 Q150 214 128 222 Q106 214 104 176Z" fill="#f2e6d6"/>
     <circle cx="104" cy="100" r="4" fill="#f2e6d6"/><circle cx="152" cy="100" r="4" fill="#f2e6d6"/>
     ${eyes(130, 30, 10)}${nose(192, "#2a2824", 12)}`,
  ),
  seal: frame(
    "#dcecf2",
    `<ellipse cx="128" cy="144" rx="90" ry="82" fill="#8e99a3"/>
     <ellipse cx="128" cy="176" rx="48" ry="34" fill="#b8c2ca"/>
     ${eyes(128, 36, 14)}${nose(168, "#2a2824", 12)}
     <path d="M84 178 h-34 M84 188 l-30 10 M172 178 h34 M172 188 l30 10" stroke="#58534a" stroke-width="3" stroke-linecap="round"/>`,
  ),
  hedgehog: frame(
    "#f2ebdc",
    `<path d="M30 160 L44 112 L40 84 L68 72 L76 44 L104 52 L128 28 L152 52 L180 44 L188 72 L216 84 L212 112 L226 160 Q128 120 30 160Z" fill="#6b4a2b"/>
     <ellipse cx="128" cy="162" rx="72" ry="62" fill="#e8cfa8"/>
     ${eyes(150, 28, 9)}${nose(182, "#2a2824", 10)}
     <ellipse cx="92" cy="176" rx="12" ry="7" fill="#e9a8a0" opacity=".6"/><ellipse cx="164" cy="176" rx="12" ry="7" fill="#e9a8a0" opacity=".6"/>`,
  ),
  chameleon: frame(
    "#f4f1d6",
    `<path d="M40 200 Q36 84 140 66 Q220 60 224 140 Q226 210 150 220 Q80 226 40 200Z" fill="#86a31a"/>
     <path d="M60 120 Q110 78 170 72" stroke="#afd12e" stroke-width="10" fill="none" stroke-linecap="round"/>
     <circle cx="156" cy="132" r="34" fill="#c6e84b"/><circle cx="156" cy="132" r="24" fill="#5b7010"/>
     <circle cx="162" cy="130" r="9" fill="#131210"/><circle cx="165" cy="127" r="3" fill="#fff"/>
     <path d="M150 196 Q190 200 214 180" stroke="#3e4d0b" stroke-width="6" fill="none" stroke-linecap="round"/>`,
  ),
  "snow-leopard": frame(
    "#e4e8ef",
    `<circle cx="66" cy="80" r="24" fill="#c9cbd0"/><circle cx="190" cy="80" r="24" fill="#c9cbd0"/>
     <circle cx="66" cy="80" r="12" fill="#8e8f94"/><circle cx="190" cy="80" r="12" fill="#8e8f94"/>
     <ellipse cx="128" cy="144" rx="86" ry="78" fill="#eceef2"/>
     <g fill="#6b6d73"><circle cx="80" cy="112" r="6"/><circle cx="96" cy="98" r="5"/><circle cx="176" cy="112" r="6"/><circle cx="160" cy="98" r="5"/><circle cx="128" cy="92" r="6"/><circle cx="64" cy="150" r="5"/><circle cx="192" cy="150" r="5"/></g>
     ${eyes(136, 32, 10, "#2f6390")}${nose(168, "#b86b6b")}
     <path d="M128 178 q-14 14 -26 6 M128 178 q14 14 26 6" stroke="#58534a" stroke-width="4" fill="none" stroke-linecap="round"/>`,
  ),
};

// Four simple faces for agents without a picture, side by side; faces sit 45 % down.
const spriteFace = (x, bg, face) =>
  `<g transform="translate(${x} 0)"><rect width="256" height="320" fill="${bg}"/>
   <rect x="48" y="64" width="160" height="160" rx="44" fill="${face}"/>
   <circle cx="100" cy="138" r="12" fill="#131210"/><circle cx="156" cy="138" r="12" fill="#131210"/>
   <path d="M104 180 Q128 196 152 180" stroke="#131210" stroke-width="8" fill="none" stroke-linecap="round"/></g>`;
const SPRITE = `<svg xmlns="http://www.w3.org/2000/svg" width="1024" height="320" viewBox="0 0 1024 320">
  ${spriteFace(0, "#ecf7c2", "#c6e84b")}${spriteFace(256, "#f8e0d6", "#e2734f")}
  ${spriteFace(512, "#e2eedc", "#6db264")}${spriteFace(768, "#f7ebcf", "#e0a93a")}</svg>`;

const MARK =
  "M5 3h14a3 3 0 0 1 3 3v9a3 3 0 0 1-3 3h-6.6L7 21.6V18H5a3 3 0 0 1-3-3V6a3 3 0 0 1 3-3zM11 6.5v5.5h2V6.5zM12 13.4a1.3 1.3 0 1 0 0 2.6 1.3 1.3 0 0 0 0-2.6z";
const appIcon = (bg, fg, inner) =>
  `<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
   <rect x="8" y="8" width="240" height="240" rx="56" fill="${bg}"/>${inner(fg)}</svg>`;
const markInner = (fg) =>
  `<g transform="translate(56 56) scale(6)"><path d="${MARK}" fill="${fg}" fill-rule="evenodd"/></g>`;
const APP_ICONS = {
  signal: appIcon("#c6e84b", "#131210", markInner),
  ink: appIcon("#1b1a17", "#c6e84b", markInner),
  paper: appIcon(
    "#fcfbf8",
    "#1b1a17",
    (fg) =>
      `<rect x="8.5" y="8.5" width="239" height="239" rx="56" fill="none" stroke="#c9c3b6"/>${markInner(fg)}`,
  ),
  monogram: appIcon(
    "#131210",
    "#fcfbf8",
    (fg) =>
      `<path d="M92 196V60h50a42 42 0 0 1 0 84h-22v52z M120 86v32h22a16 16 0 0 0 0-32z" fill="${fg}" fill-rule="evenodd"/><circle cx="182" cy="184" r="12" fill="#c6e84b"/>`,
  ),
};

async function render(page, svg, width, height, file) {
  await page.setViewportSize({ width, height });
  await page.setContent(`<html><body style="margin:0;background:transparent">${svg}</body></html>`);
  const png = await page.screenshot({ omitBackground: true, clip: { x: 0, y: 0, width, height } });
  writeFileSync(file, png);
}

const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking"],
});
try {
  const page = await browser.newPage();
  mkdirSync(resolve(web, "public/portraits"), { recursive: true });
  mkdirSync(resolve(web, "public/app-icons"), { recursive: true });
  for (const [id, svg] of Object.entries(PORTRAITS)) {
    await render(page, svg, 256, 256, resolve(web, `public/portraits/${id}.png`));
  }
  await render(page, SPRITE, 1024, 320, resolve(web, "src/ui/avatar/portraits.png"));
  for (const [id, svg] of Object.entries(APP_ICONS)) {
    await render(page, svg, 256, 256, resolve(web, `public/app-icons/${id}.png`));
  }
  console.log("pictures written");
} finally {
  await browser.close();
}
