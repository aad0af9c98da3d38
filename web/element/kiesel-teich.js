// Kieselteich as an element of anyone's page: importing this module defines
// <kiesel-teich> (element.js) where there is a DOM and no element of that
// name yet. Where there is none (server-side rendering, node) it does
// nothing and throws nothing; the core's module is fetched only when the
// first element is connected.
//
//   <script type="module" src="kiesel-teich.js"></script>
//   <kiesel-teich picture="see.jpg" interactive></kiesel-teich>
import {makeKieselTeich} from './element.js';

/// The element's name.
export const tagName = 'kiesel-teich';

/// Defines <kiesel-teich> in `registry` (the page's, by default) unless
/// it is defined there already; returns its class, or undefined where
/// there is no DOM.
export function defineKieselTeich(registry = globalThis.customElements) {
  if (typeof globalThis.HTMLElement !== 'function' || !registry) return undefined;
  const defined = registry.get(tagName);
  if (defined) return defined;
  const KieselTeich = makeKieselTeich(globalThis.HTMLElement);
  registry.define(tagName, KieselTeich);
  return KieselTeich;
}

/// The element's class where there is a DOM, else undefined.
export const KieselTeich = defineKieselTeich();
