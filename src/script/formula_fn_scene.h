#pragma once

// The formula functions that work on the scene: finding, counting and cloning
// its objects, positions and collisions, motion paths and animated values,
// line geometry on compass angles, text on the scene canvas, list items and
// labels, the drawn cursors and questions to the host application.
//
// They reach the scene through TFormulaScene::VXScene; without a scene every
// function gives its default. Object arguments are weak references: an object
// freed since it was named reads as no object, and the function gives its
// default.

namespace mirelo {

class TFormulaFunctionTable;

// GETOBJECT, GETCONTAINER, GETFOCUS, GETOBJCOUNT, GETOBJECTOF, NEWOBJECTFROM;
// COLLIDED, INTERSECT, ISINVIEW, PTINRECT, ALPHAAT; MOVEONLINE, MOVEBYPATH,
// SETANIMATEVALUE, GETANIMATEVALUE; ENDLINEPOINTOFANGLE, ANGLEOFLINE,
// LINELENGTH; TEXTOUT, TEXTWIDTH, TEXTHEIGHT, CHARDRAW, ITEMS, ITEMDATA, ITEMICON,
// ITEMTRAILICON, WORDINTEXTATPOS, CANADDTEXT; CURSORVISIBLE, CURSORCOUNT,
// ADDCURSOR, REPLACECURSOR; QUERYVALUE, QUERYSTRING, REQUIREBUFFER,
// SCENEEXISTS, SOUNDIDOF.
void RegisterSceneFunctions(TFormulaFunctionTable& table);

} // namespace mirelo
