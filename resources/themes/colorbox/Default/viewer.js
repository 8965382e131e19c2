/* Starts the pop-up viewer of a generated page when a visitor first heads
   for a photo: jQuery and Colorbox load only then, so a page that is only
   looked at runs no script but this one. Pointing at or focusing a photo
   starts the loading; a click or Enter on it opens the viewer once the
   scripts are there. In the viewer the arrow keys move between photos,
   Escape closes it and focus returns to the photo; a live region says which
   photo it shows. Under the photo stand its caption and, when the page
   gives them (data-details), its date and camera, which describe the photo;
   both are shown as text, never read as markup. The script tag names the
   jQuery to load in data-library. */
(function () {
	'use strict';
	var scripts = [
		(document.currentScript && document.currentScript.getAttribute('data-library')) || 'colorbox/jquery.min.js',
		'colorbox/jquery.colorbox.js'
	];
	var state = 'idle'; /* loading, ready or failed */
	var wanted = null;  /* the photo asked for while loading */

	function announce($) {
		var status = $('#cboxStatus');
		if (!status.length) {
			status = $('<div>', { id: 'cboxStatus', 'aria-live': 'polite' }).appendTo('#colorbox');
		}
		var title = $('#cboxTitle').children().first().text(); /* the caption, not the details */
		status.text($('#cboxCurrent').text() + (title ? ': ' + title : ''));
	}

	function title($, link) {
		var parts = $('<span>').text(link.title || '');
		var details = link.getAttribute('data-details');
		if (details) parts = parts.add($('<span>', { id: 'cboxDetails', 'class': 'cboxDetails' }).text(details));
		return parts;
	}

	function start() {
		var $ = window.jQuery;
		$('.group1').colorbox({
			rel: 'group1', width: '75%', height: '75%',
			current: 'Photo {current} of {total}', previous: 'Previous', next: 'Next', close: 'Close',
			title: function () { return title($, this); },
			onComplete: function () {
				if ($('#cboxDetails').length) $('#cboxLoadedContent .cboxPhoto').attr('aria-describedby', 'cboxDetails');
				announce($);
			}
		});
		if (wanted) $(wanted).trigger('click');
	}

	function load(index) {
		if (index === scripts.length) {
			state = 'ready';
			start();
			return;
		}
		var script = document.createElement('script');
		script.src = scripts[index];
		script.onload = function () { load(index + 1); };
		script.onerror = function () {
			state = 'failed';
			if (wanted) window.location.href = wanted.href; /* the photo on its own */
		};
		document.head.appendChild(script);
	}

	function photoOf(event) {
		return event.target && event.target.closest ? event.target.closest('a.group1') : null;
	}

	function prepare(event) {
		if (state === 'idle' && photoOf(event)) {
			state = 'loading';
			load(0);
		}
	}

	document.addEventListener('pointerover', prepare);
	document.addEventListener('focusin', prepare);
	document.addEventListener('click', function (event) {
		var photo = photoOf(event);
		if (!photo || state === 'ready' || state === 'failed') return;
		if (event.button > 0 || event.shiftKey || event.altKey || event.metaKey || event.ctrlKey) return;
		event.preventDefault();
		wanted = photo;
		prepare(event);
	});
}());
