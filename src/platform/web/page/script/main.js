// Morvisk in a web page. A page needs this script and an element for it:
//   <div data-morvisk></div> <script src="morvisk.js"></script>
// The program runs in the element, from a DOS prompt back to it. The program
// draws every frame itself (in WebAssembly); this script only puts the frames on
// a canvas, passes keys to the program, gives screen readers the screen's text
// and hands over the application file. It is built from the files beside this
// one, each a subject, joined into one script.
//
// The page is a guest: the form takes keys only while it has the focus (a click
// or a tap on the screen, Tab to it, or data-autofocus at load); Tab and
// Shift-Tab leave it. It needs no inline script or style: under a strict
// Content-Security-Policy it asks for script-src 'self' 'wasm-unsafe-eval'.
//
// Elements with data-morvisk start once they are in the page; Morvisk.start(element,
// options) starts any element, with options over the element's attributes:
//   dots: 8 or 9       (data-dots)        the 640x400 or the 720x400 picture
//   autofocus: bool    (data-autofocus)   take the focus at once (the attribute
//                                         only on the top page, or ="always")
// It returns the element's controller (also element.morvisk): stop() ends the
// run; start() again after the run has ended starts a new one. An element taken
// out of the page ends its run; put back, it starts again. Events on the
// element, which bubble:
//   morvisk-application  detail {name, bytes}: the program has written its file
//                        (preventDefault(): the site has taken it, so nothing asks
//                        before the form runs again or the page is left)
//   morvisk-end          detail {status, report}: the run has ended (status null
//                        when stopped)
//   morvisk-error        detail {message}: the program could not be loaded
// The element's data-state is loading, running, waiting (for a key), ended or failed.

function startAll() {
  document.querySelectorAll('[data-morvisk]').forEach(element => start(element));
}
window.Morvisk = { start };
if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', startAll);
else startAll();
